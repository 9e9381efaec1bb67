// The real nickname service (mazerace-nickd) on loopback, asked through the
// game's own web client: names become unique, survive restarts and kills,
// two adds of one name store it once, bad requests store nothing, the log
// carries no raw control characters, the rate per address holds without
// tripping a full room, and unusable settings end it with status 2.
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/web/web.h"
#include "tests/support/nickd_process.h"

namespace {

using harness::ChildProcess;
using Client = harness::NickClient;
using harness::NickdProcess;
using harness::TestCert;

// The request lines of a log (after the start line).
std::vector<std::string> requestLines(NickdProcess& service) {
  // The path must have a blank on both sides, which leaves out the start line and whatever else
  // the service prints.
  std::vector<std::string> out;
  for (const auto& l : service.lines())
    if (l.find(" /quelt.php ") != std::string::npos) out.push_back(l);
  return out;
}

TEST(Nickd, ANameIsFreeUntilAddedAndTakenAfterwards) {
  NickdProcess service;
  ASSERT_GT(service.port(), 0);
  Client c(service.caFile());
  EXPECT_EQ(c.ask(service.host(), "check", "Alice"), "200 free");
  EXPECT_EQ(c.ask(service.host(), "add", "Alice"), "200 added");
  EXPECT_EQ(c.ask(service.host(), "check", "Alice"), "200 exist");
  EXPECT_EQ(c.ask(service.host(), "add", "Alice"), "200 exist") << "a second add stores nothing";
  // Names are kept as typed, byte for byte.
  EXPECT_EQ(c.ask(service.host(), "check", "alice"), "200 free");
  EXPECT_EQ(c.ask(service.host(), "add", "가나다"), "200 added");
  EXPECT_EQ(c.ask(service.host(), "check", "가나다"), "200 exist");
  EXPECT_EQ(service.storedNames(), (std::vector<std::string>{"Alice", "가나다"}));
  // Four requests for Alice, one for alice and two for the Hangul name; the add answered with
  // "exist" is logged like the others.
  EXPECT_EQ(requestLines(service).size(), 7u) << "one log line per request";
}

TEST(Nickd, ANameSurvivesARestartAndAKillAfterItsAddWasAnswered) {
  NickdProcess service;
  Client c(service.caFile());
  ASSERT_EQ(c.ask(service.host(), "add", "Alice"), "200 added");
  ASSERT_TRUE(service.stop()) << "SIGTERM ends it with status 0";
  // Starting the same object again must bring back the same stored names, or the check below would
  // answer "free".
  ASSERT_TRUE(service.start());
  EXPECT_EQ(c.ask(service.host(), "check", "Alice"), "200 exist");

  ASSERT_EQ(c.ask(service.host(), "add", "Bobby"), "200 added");
  // The kill comes right after the answer and leaves the process no chance to write anything on
  // its way out, so "200 added" has to mean that the name is already stored.
  service.kill9();
  ASSERT_TRUE(service.start());
  EXPECT_EQ(c.ask(service.host(), "check", "Bobby"), "200 exist");
  EXPECT_EQ(c.ask(service.host(), "check", "Alice"), "200 exist");
  EXPECT_EQ(service.storedNames(), (std::vector<std::string>{"Alice", "Bobby"}));
}

// Both players checked the name and found it free; their adds cross. The
// registry stores each name once, and the loser's next check finds it taken.
TEST(Nickd, TwoClientsAddingOneNameAtOnceStoreItOnce) {
  NickdProcess service;
  Client a(service.caFile()), b(service.caFile());
  std::vector<std::string> names;
  // Ten names make 20 adds and 10 later checks, all from one address under the shipped rate. Many
  // more names could run into 429 answers.
  for (int i = 0; i < 10; ++i) names.push_back("Racer" + std::to_string(i));
  std::vector<web::RequestPtr> fromA, fromB;
  for (const auto& n : names) {
    // Nothing is waited for until all 20 posts are under way, which lets the two adds of a name
    // overlap in the service.
    fromA.push_back(a.post(service.host(), "add", n));
    fromB.push_back(b.post(service.host(), "add", n));
  }
  ASSERT_TRUE(a.wait(fromA));
  ASSERT_TRUE(b.wait(fromB));
  for (size_t i = 0; i < names.size(); ++i) {
    SCOPED_TRACE(names[i]);
    std::vector<std::string> answers{Client::answer(fromA[i]), Client::answer(fromB[i])};
    // Either client may win a name, so the answers are sorted before comparing; "200 added" sorts
    // before "200 exist" whoever got it.
    std::sort(answers.begin(), answers.end());
    EXPECT_EQ(answers, (std::vector<std::string>{"200 added", "200 exist"}));
    Client& loser = Client::answer(fromA[i]) == "200 exist" ? a : b;
    EXPECT_EQ(loser.ask(service.host(), "check", names[i]), "200 exist");
  }
  // The comparison depends on order. Racer0 to Racer9 are alphabetical as well as in the order
  // made; with an eleventh name, Racer10 would sort before Racer2.
  EXPECT_EQ(service.storedNames(), names);
}

// What the panels would never send is refused with a 400 and stores nothing:
// sent as raw HTTPS, since the game's client only writes well-formed forms.
TEST(Nickd, BadRequestsAreRefusedWithA400AndStoreNothing) {
  NickdProcess service;
  struct Case {
    const char* what;
    const char* contentType;
    std::string body;
    const char* answer;
  };
  const char* form = "application/x-www-form-urlencoded";
  // The answers are compared whole. Length counts characters, not bytes: %EA%B0%80%EB%82%98 is six
  // bytes but two syllables, so it is too short. In a form a plus stands for a blank, so "+abc"
  // arrives as " abc". %C0%AF is an overlong "/" and %ED%A0%80 is the surrogate U+D800, neither of
  // them valid UTF-8. An empty body lacks both fields and is told about the type first.
  const Case cases[] = {
      {"no type", form, "name=Alice1", "missing type"},
      {"no name", form, "type=add", "missing name"},
      {"empty body", form, "", "missing type"},
      {"type twice", form, "type=add&type=check&name=Alice2", "type given twice"},
      {"name twice", form, "type=add&name=Alice3&name=Alice4", "name given twice"},
      {"another type", form, "type=delete&name=Alice5", "unknown type"},
      {"bad escape", form, "type=add&name=Ali%zzce", "bad encoding"},
      {"cut escape", form, "type=add&name=Alice%4", "bad encoding"},
      {"pair without =", form, "type=add&name", "bad encoding"},
      {"not UTF-8", form, "type=add&name=%FF%FEabc", "bad encoding"},
      {"overlong UTF-8", form, "type=add&name=abc%C0%AF", "bad encoding"},
      {"UTF-16 surrogate", form, "type=add&name=abc%ED%A0%80", "bad encoding"},
      {"two characters", form, "type=add&name=ab", "refused: two characters or fewer"},
      {"two Hangul syllables", form, "type=add&name=%EA%B0%80%EB%82%98", "refused: two characters or fewer"},
      {"leading blank", form, "type=add&name=+abc", "refused: starts with a blank"},
      {"bracket", form, "type=add&name=a%5Bb", "refused: holds \"[\""},
      {"colour tag", form, "type=check&name=%5Bff0000%5Dred", "refused: holds \"[\""},
      {"the stored no-nickname", form, "type=add&name=none", "refused: reserved"},
      {"not a form", "text/plain", "type=add&name=Alice6", "not a form"},
      {"body over the bound", form, "type=add&name=" + std::string(2000, 'a'), "body too large"},
  };
  httplib::SSLClient raw("127.0.0.1", service.port());
  raw.set_ca_cert_path(service.caFile().c_str());
  raw.enable_server_certificate_verification(true);
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    auto res = raw.Post("/quelt.php", k.body, k.contentType);
    // Without a response the result holds nothing, so the test must stop here before status and
    // body are read through it.
    ASSERT_TRUE(res) << httplib::to_string(res.error());
    EXPECT_EQ(res->status, 400);
    EXPECT_EQ(res->body, k.answer);
  }
  EXPECT_TRUE(service.storedNames().empty());
  auto lines = requestLines(service);
  // A refused request still leaves its log line. The lines are collected before the GET below, so
  // that request cannot change the count.
  ASSERT_EQ(lines.size(), std::size(cases));
  for (const auto& l : lines) EXPECT_NE(l.find(" 400 "), std::string::npos) << l;

  // Only POST to the script is answered.
  auto get = raw.Get("/quelt.php?type=add&name=Alice7");
  // The GET carries a complete, acceptable add in its query, so it would store Alice7 if the
  // method were not looked at.
  ASSERT_TRUE(get);
  EXPECT_EQ(get->status, 404);
  EXPECT_TRUE(service.storedNames().empty());
}

// A name that passes the panels' rules may hold anything the field took;
// the log writes what cannot be shown as escapes, never raw.
TEST(Nickd, LogLinesCarryNoRawControlCharactersAndNoKey) {
  NickdProcess service;
  Client c(service.caFile());
  // The split literal keeps the "2" out of the hex escape, which would otherwise read on as \x9b2.
  // The explicit length 8 carries the fourth name past its zero byte; built from the bare literal
  // it would end at "Nul". The last name is not valid UTF-8.
  const std::string names[] = {std::string("Esc\x1b]0;owned\x07"), std::string("Tab\tand\nline\r"),
                               std::string("C1\xc2\x9b"
                                           "2J"),
                               std::string("Nul\0Del\x7f", 8), std::string("Stray\xff\xfe")};
  // The answers are ignored here; the stored names and the log lines below show what became of
  // each add.
  for (const auto& n : names) c.ask(service.host(), "add", n);
  EXPECT_EQ(service.storedNames().size(), 4u) << "all but the stray bytes are names the panels send";

  std::string key;
  {
    std::ifstream f(service.keyFile());
    std::getline(f, key);  // the PEM header
    std::getline(f, key);  // the first line of the key itself
  }
  // If the key could not be read, the empty string would be found at position 0 of every line and
  // the search below would fail for the wrong reason.
  ASSERT_GT(key.size(), 20u);
  auto lines = requestLines(service);
  ASSERT_EQ(lines.size(), std::size(names));
  for (const auto& l : service.lines()) {
    for (size_t i = 0; i < l.size(); ++i) {
      // Where char is signed, bytes from 0x80 up are negative and would count as below 0x20,
      // failing on the UTF-8 that a log line may well hold.
      auto b = static_cast<unsigned char>(l[i]);
      EXPECT_FALSE(b < 0x20 || b == 0x7f) << "raw byte " << int(b) << " in: " << l;
      // UTF-8 writes the controls U+0080 to U+009F as 0xc2 followed by 0x80 to 0x9f. The same lead
      // byte also begins printable characters from 0xa0 on, so the second byte decides.
      if (b == 0xc2 && i + 1 < l.size()) {
        auto next = static_cast<unsigned char>(l[i + 1]);
        EXPECT_FALSE(next >= 0x80 && next <= 0x9f) << "raw C1 control in: " << l;
      }
    }
    EXPECT_EQ(l.find(key), std::string::npos) << "the key is never logged";
  }
  EXPECT_NE(lines[0].find(R"("Esc\x1b]0;owned\x07")"), std::string::npos) << lines[0];
  EXPECT_NE(lines[1].find(R"("Tab\x09and\x0aline\x0d")"), std::string::npos) << lines[1];
  EXPECT_NE(lines[2].find(R"("C1\u009b2J")"), std::string::npos) << lines[2];
  EXPECT_NE(lines[3].find(R"("Nul\x00Del\x7f")"), std::string::npos) << lines[3];
  // Bytes that are not UTF-8 are escaped one by one, and the name is still logged next to its
  // refusal.
  EXPECT_NE(lines[4].find(R"("Stray\xff\xfe" 400 bad encoding)"), std::string::npos) << lines[4];
}

TEST(Nickd, RequestsOverTheRateOfOneAddressAreRefusedUntilItRefills) {
  // Four requests may come at once and one more is earned every two seconds. The five posts below
  // therefore have to arrive well within two seconds for the fifth to be refused.
  NickdProcess service(R"({"nickd": {"rateBurst": 4, "ratePerSecond": 0.5}})");
  Client c(service.caFile());
  std::vector<web::RequestPtr> burst;
  for (int i = 0; i < 5; ++i) burst.push_back(c.post(service.host(), "add", "Flood" + std::to_string(i)));
  ASSERT_TRUE(c.wait(burst));
  int added = 0, refused = 0;
  for (auto& r : burst) {
    // Which of the five is refused depends on the order of arrival, so only the totals are
    // compared. The names differ, so no add can be answered with "exist".
    if (Client::answer(r) == "200 added") ++added;
    if (Client::answer(r) == "429 too many requests") ++refused;
  }
  EXPECT_EQ(added, 4);
  EXPECT_EQ(refused, 1);
  EXPECT_EQ(service.storedNames().size(), 4u) << "a refused add stores nothing";
  // 2.2 seconds at 0.5 per second earn 1.1 requests, enough for one more add.
  std::this_thread::sleep_for(std::chrono::milliseconds(2200));
  EXPECT_EQ(c.ask(service.host(), "add", "Patient"), "200 added");
}

// Honest use under the shipped limits: every player of a full room, all on
// one machine (one address), changes nickname at once: a check and an add each.
TEST(Nickd, AFullRoomOnOneMachineRegistersAtOnceUnderTheShippedRate) {
  // No settings are passed, so the shipped limits apply to all 32 requests of this test.
  NickdProcess service;
  std::vector<std::unique_ptr<Client>> players;
  std::vector<web::RequestPtr> checks;
  for (int i = 0; i < 16; ++i) {
    players.push_back(std::make_unique<Client>(service.caFile().string()));
    checks.push_back(players.back()->post(service.host(), "check", "Player" + std::to_string(i)));
  }
  std::vector<web::RequestPtr> adds;
  for (int i = 0; i < 16; ++i) {
    // Each add goes out as soon as that player's own check is answered, while checks of later
    // players may still be under way, so the two kinds of request mix as they would in a room.
    ASSERT_TRUE(players[i]->wait({checks[i]}));
    EXPECT_EQ(Client::answer(checks[i]), "200 free");
    adds.push_back(players[i]->post(service.host(), "add", "Player" + std::to_string(i)));
  }
  for (int i = 0; i < 16; ++i) {
    ASSERT_TRUE(players[i]->wait({adds[i]}));
    EXPECT_EQ(Client::answer(adds[i]), "200 added");
  }
  EXPECT_EQ(service.storedNames().size(), 16u);
}

TEST(Nickd, AServiceShowingAnotherCertificateIsRefusedByTheClient) {
  NickdProcess service;
  TestCert stranger;
  // Neither choice of authorities includes the service's own certificate, so both must end in the
  // same error.
  for (const std::string& ca : {stranger.pemFile().string(), std::string()}) {
    SCOPED_TRACE(ca.empty() ? "the system's authorities" : "another CA file");
    Client c(ca);
    EXPECT_EQ(c.ask(service.host(), "add", "Mallory"), "error: certificate not trusted");
  }
  // The client gives up during the TLS handshake, before any request is sent, so the log has no
  // request line at all, not even a refused one.
  EXPECT_TRUE(requestLines(service).empty()) << "the form never reached the service";
  EXPECT_TRUE(service.storedNames().empty());
}

// An operator's mistakes end the service at once with status 2 and a reason.
TEST(Nickd, UnusableSettingsAndOptionsEndItWithStatusTwo) {
  // The second pair is sound in itself; its key serves below as one that does not match the first
  // certificate.
  TestCert cert, other;
  const auto dir = std::filesystem::temp_directory_path() /
                   ("mazerace-nickd-options-" + std::to_string(std::random_device{}()));
  std::filesystem::create_directories(dir);
  const std::string db = (dir / "names.db").string();
  // One file serves three cases: it is no PEM certificate, no database, and a plain file where a
  // folder would be needed. The temporary stream closes at the end of the statement, so the text
  // is on disk before a service reads it.
  std::ofstream(dir / "plain.txt") << "not a database, and long enough to be read as one by SQLite: "
                                   << std::string(200, 'x');
  // The files are all written while the table below is built, before the first run, so each case
  // needs a file name of its own; a reused name would leave both cases with the later settings.
  auto settingsFile = [&](const std::string& name, const std::string& json) {
    std::ofstream(dir / name) << json;
    return (dir / name).string();
  };
  const std::string good[] = {
      "--port", "0", "--cert", cert.pemFile().string(), "--key", cert.keyFile().string()};
  struct Case {
    const char* what;
    std::vector<std::string> args;
    const char* reason;
  };
  // Each reason is a piece of text to be found in the output, not the whole message. The port
  // "8443" in quotes is refused as text, not converted to a number.
  const Case cases[] = {
      {"a port that is no number", {"--port", "x"}, "--port needs a whole number from 0 to 65535"},
      {"a port out of range", {"--port", "70000"}, "--port needs a whole number from 0 to 65535"},
      {"an option without its value", {"--port"}, "--port needs a value"},
      {"an unknown option", {"--verbose"}, "unknown option --verbose"},
      {"no certificate", {"--cert", (dir / "missing.pem").string()}, "cannot read the certificate"},
      {"a key of another certificate",
       {"--key", other.keyFile().string()},
       "does not belong to the certificate"},
      {"a certificate that is no certificate",
       {"--cert", (dir / "plain.txt").string()},
       "is not a PEM certificate"},
      {"a database below a file",
       {"--db", (dir / "plain.txt" / "names.db").string()},
       "cannot make the folder"},
      {"a file that is no database", {"--db", (dir / "plain.txt").string()}, "cannot be used"},
      {"a port setting of the wrong type",
       {"--settings", settingsFile("port.json", R"({"nickd": {"port": "8443"}})")},
       "the setting nickd.port must be a whole number"},
      {"no requests allowed",
       {"--settings", settingsFile("rate.json", R"({"nickd": {"rateBurst": 0}})")},
       "the setting nickd.rateBurst must be a number of at least 1"},
      {"a rate of nothing",
       {"--settings", settingsFile("rate2.json", R"({"nickd": {"ratePerSecond": 0}})")},
       "the setting nickd.ratePerSecond must be more than 0"},
      {"an address that is none",
       {"--settings", settingsFile("address.json", R"({"nickd": {"bindAddress": ""}})")},
       "the setting nickd.bindAddress"},
      {"a settings file that is not there", {"--settings", (dir / "absent.json").string()}, "settings:"},
  };
  // The result comes back through p because ASSERT macros need a function returning void. They
  // leave only this lambda, so the caller's checks still run after a failure here.
  auto run = [&](std::vector<std::string> args, ChildProcess& p) {
    std::vector<std::string> argv{(harness::programDir() / "mazerace-nickd").string(), "--db", db};
    argv.insert(argv.end(), std::begin(good), std::end(good));
    // The case's options come after the good ones, so the test relies on the later of two equal
    // options counting: "--port 0 ... --port 70000" is judged by 70000. A lone "--port" also ends
    // up last, with nothing behind it to be taken as its value.
    argv.insert(argv.end(), args.begin(), args.end());
    ASSERT_TRUE(p.start(argv));
    ASSERT_TRUE(p.waitExit(10));
    // The output has to be read to its end before the caller searches it, or a reason printed just
    // before the exit could be missed.
    p.finishReading();
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    ChildProcess p;
    run(k.args, p);
    EXPECT_EQ(p.exitCode(), 2) << p.transcript();
    EXPECT_TRUE(p.logged(k.reason)) << p.transcript();
    // The fault must be found before the service opens its port, not after it has begun to serve.
    EXPECT_FALSE(p.logged("listening on port"));
  }
  {
    ChildProcess help;
    run({"--help"}, help);
    // Help ends with status 0 although a usable set of options stands before it, and no service is
    // started, or the wait for the exit would fail.
    EXPECT_EQ(help.exitCode(), 0);
    EXPECT_TRUE(help.logged("usage: mazerace-nickd")) << help.transcript();
  }
  {
    // A port another program holds: it cannot serve, which is not a setting's fault.
    NickdProcess first;
    ChildProcess second;
    // The first service lives until the end of this block and holds its port throughout. Status 1
    // keeps this failure apart from the status 2 of bad settings.
    run({"--port", std::to_string(first.port())}, second);
    EXPECT_EQ(second.exitCode(), 1) << second.transcript();
    EXPECT_TRUE(second.logged("cannot listen on 127.0.0.1 port " + std::to_string(first.port())))
        << second.transcript();
  }
  std::error_code ec;
  // With the error code passed in, a folder that cannot be removed does not throw and fail the
  // test.
  std::filesystem::remove_all(dir, ec);
}

}  // namespace
