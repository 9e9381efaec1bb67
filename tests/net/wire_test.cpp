// The wire protocol's reader: what it accepts writes back the same, and bad
// input of every kind is refused without throwing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "platform/net/protocol/wire.h"

namespace {

using namespace netproto;

// A refused message is recorded as a non-fatal failure only, so the caller still gets the buffer
// as encode left it and the test runs on.
std::vector<uint8_t> bytesOf(const Message& m) {
  std::vector<uint8_t> b;
  EXPECT_TRUE(encode(m, b));
  return b;
}

TEST(Wire, EveryMessageReadsBackAsWritten) {
  Instantiated inst;
  inst.owner = 3;
  inst.sender = 3;
  // The value list takes one of each kind through the round trip: no value, bool, int, float,
  // double, string and the two vectors.
  inst.f = {
      300001,
      "Player/Player",
      {1, 2, 3},
      {0, 0.5f, 0, 0.5f},
      2,
      false,
      {std::monostate{}, true, int32_t{-7}, 1.5f, 2.25, std::string("rec"), Vec2f{1, 2}, Vec3f{4, 5, 6}}};
  JoinedRoom joined{"room", RoomOptionsMsg{16, false, true, true}, 2, 1, {1, 2}};
  std::vector<Message> all = {Ping{1.5, 0},
                              Hello{kProtocolVersion, "eu", "app", "1.1"},
                              Reject{kCauseServerFull},
                              CreateRoom{"", RoomOptionsMsg{}},
                              inst,
                              joined,
                              RpcFrom{2, RpcFields{200001, "Chat", 1, 9.5, std::string("hi")}},
                              StreamFrom{2, StreamFields{200001, 3.0, {1.0f, int32_t{90}}}},
                              Destroyed{200001, 0},
                              Redirect{0, "127.0.0.1:27601", "room", RoomOptionsMsg{8, true, true, false}},
                              JoinRedirected{2, "room", RoomOptionsMsg{}}};
  for (const auto& m : all) {
    auto b = bytesOf(m);
    Message back;
    ASSERT_TRUE(decode(b.data(), b.size(), back)) << "type " << int(b[0]);
    // Comparing the bytes of a second writing needs no equality operator on the message structs; a
    // field that was misread shows up as different bytes.
    EXPECT_EQ(bytesOf(back), b);
    // The size from measure must agree with what encode wrote. A refusal by measure counts as 0,
    // which cannot match, since a written message has at least its type byte.
    EXPECT_EQ(std::visit([](const auto& x) { return measure(x).value_or(0); }, m), b.size());
  }
}

TEST(Wire, BadInputIsRefused) {
  auto rpc = bytesOf(Rpc{RpcFields{100001, "Chat", 0, 1.0, std::string("x")}});
  auto pong = bytesOf(Pong{1.0, 2.0});
  auto joined = bytesOf(JoinedRoom{"r", RoomOptionsMsg{}, 1, 1, {1}});
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  std::vector<Case> cases;
  cases.push_back({"empty", {}});
  cases.push_back({"unknown type", {0xee, 0, 0, 0}});
  cases.push_back({"cut short", std::vector<uint8_t>(rpc.begin(), rpc.end() - 1)});
  auto trailing = rpc;
  trailing.push_back(0);
  cases.push_back({"bytes left over", trailing});
  auto nan = pong;
  double q = std::numeric_limits<double>::quiet_NaN();
  // The type byte is at offset 0, so the first double fills bytes 1 to 8.
  std::memcpy(nan.data() + 1, &q, 8);
  cases.push_back({"a double that is not finite", nan});
  auto boolTwo = bytesOf(Rpc{RpcFields{100001, "Chat", 0, 1.0, true}});
  boolTwo.back() = 2;
  cases.push_back({"a bool of 2", boolTwo});
  auto badTag = rpc;
  badTag[rpc.size() - 4] = 9;  // the argument's tag (string "x": tag, u16 length, byte)
  cases.push_back({"an unknown value tag", badTag});
  auto longString = rpc;
  // With the one-byte string "x" the length sits at size - 3 and size - 2. An 0xff there claims at
  // least 255 bytes in either byte order, while one is left.
  longString[rpc.size() - 3] = 0xff;  // the string claims more bytes than there are
  cases.push_back({"a string longer than the packet", longString});
  auto players = joined;
  // One player is listed, so the packet ends in the count byte and a four-byte id. A second player
  // in the message above would move the count to size - 9.
  players[players.size() - 5] = kMaxPlayers + 1;  // the player count
  cases.push_back({"more players than a room holds", players});
  auto view = rpc;
  std::memset(view.data() + 1, 0, 4);  // view id 0
  cases.push_back({"view id out of range", view});
  for (const auto& c : cases) {
    Message m;
    EXPECT_FALSE(decode(c.bytes.data(), c.bytes.size(), m)) << c.what;
  }
}

TEST(Wire, WriterRefusesWhatTheReaderWouldRefuse) {
  // The same three bytes go through every refused call below, so the last check catches a call
  // that clears, overwrites or appends to them.
  std::vector<uint8_t> out{1, 2, 3};
  EXPECT_FALSE(encode(Pong{std::nan(""), 0}, out));
  EXPECT_FALSE(encode(Hello{kProtocolVersion, "eu", std::string(kMaxNameBytes + 1, 'a'), "1.1"}, out));
  EXPECT_FALSE(encode(Redirect{0, "", "room", RoomOptionsMsg{}}, out)) << "a redirect to no address";
  EXPECT_FALSE(encode(Redirect{3, "127.0.0.1:1", "room", RoomOptionsMsg{}}, out)) << "an unknown operation";
  EXPECT_FALSE(encode(JoinRedirected{0, "", RoomOptionsMsg{}}, out)) << "a redirected request for no room";
  Stream s;
  s.f.viewId = 100001;
  // One value over the limit; the view id is one the reader's test also uses in a valid message,
  // so the count is what gets refused.
  s.f.values.assign(kMaxStreamValues + 1, 1.0f);
  EXPECT_FALSE(encode(s, out));
  EXPECT_EQ(out, (std::vector<uint8_t>{1, 2, 3})) << "nothing is written on failure";
}

}  // namespace
