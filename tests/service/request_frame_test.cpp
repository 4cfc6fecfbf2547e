// FrameRequest: where a request ends, and which heads are refused before any body is read.
#include "service/request_frame.h"

#include <gtest/gtest.h>

namespace {

using kestrel::service::FrameRequest;
using kestrel::service::TRequestFrame;
using TState = TRequestFrame::TState;

// Runs FrameRequest over a table of received bytes and compares all four fields of the frame it
// returns. Each row becomes its own test, and the limits are small so that short strings can reach
// them. The head limit includes the blank line: 60 bytes plus "\r\n\r\n" make 64 and pass, while
// 61 plus 4 make 65 and are refused with 431.
constexpr std::size_t kMaxHead = 64;
// The limit is inclusive: a Content-Length of 10 is awaited, one of 11 is refused with 413.
constexpr std::size_t kMaxBody = 10;

struct TFrameCase {
  // Becomes the last part of the test's name, so it must be unique in the table and made of
  // letters and digits.
  const char* Name;
  std::string Received;
  TState State;
  // Bytes through the blank line, or 0 when no end was found within the limit. One
  // "Content-Length: 5" field gives 16 + 19 + 2 = 37.
  std::size_t HeadSize;
  // Head plus announced body, even while the body is still arriving: BodyAwaited holds 3 of 5 body
  // bytes and expects 37 + 5 = 42. A refused request counts no body, so this equals HeadSize.
  std::size_t Size;
  // The HTTP status to refuse with; 0 for Partial and Complete.
  int Status;
};

class RequestFrame : public ::testing::TestWithParam<TFrameCase> {};

TEST_P(RequestFrame, FindsTheEndOfTheFirstRequestOrRefusesIt) {
  const TFrameCase& c = GetParam();
  const TRequestFrame frame = FrameRequest(c.Received, kMaxHead, kMaxBody);
  EXPECT_EQ(frame.State, c.State);
  EXPECT_EQ(frame.HeadSize, c.HeadSize);
  EXPECT_EQ(frame.Size, c.Size);
  EXPECT_EQ(frame.Status, c.Status);
}

// "GET / HTTP/1.1\r\n" is 16 bytes; each field line below counts its CRLF.
INSTANTIATE_TEST_SUITE_P(
    Heads, RequestFrame,
    ::testing::Values(
        TFrameCase{"Empty", "", TState::Partial, 0, 0, 0},
        TFrameCase{"HeadNotEnded", "GET / HTTP/1.1\r\nHost: a\r\n", TState::Partial, 0, 0, 0},
        TFrameCase{"NoBody", "GET / HTTP/1.1\r\n\r\n", TState::Complete, 18, 18, 0},
        TFrameCase{"PipelinedNextIsNotPartOfIt", "GET / HTTP/1.1\r\n\r\nGET /b HTTP/1.1\r\n\r\n",
                   TState::Complete, 18, 18, 0},
        TFrameCase{"BodyWhole", "GET / HTTP/1.1\r\nContent-Length: 5\r\n\r\nhelloGET",
                   TState::Complete, 37, 42, 0},
        TFrameCase{"BodyAwaited", "GET / HTTP/1.1\r\nContent-Length: 5\r\n\r\nhel", TState::Partial,
                   37, 42, 0},
        TFrameCase{"NameInAnyCaseValueBlanksAround",
                   "GET / HTTP/1.1\r\ncontent-LENGTH: \t3 \r\n\r\nabc", TState::Complete, 39, 42,
                   0},
        TFrameCase{"SameLengthTwice",
                   "GET / HTTP/1.1\r\nContent-Length: 2\r\nContent-Length: 2\r\n\r\nab",
                   TState::Complete, 56, 58, 0},
        TFrameCase{"ZeroLength", "GET / HTTP/1.1\r\nContent-Length: 0\r\n\r\n", TState::Complete,
                   37, 37, 0},
        TFrameCase{"LengthAtTheLimit", "GET / HTTP/1.1\r\nContent-Length: 10\r\n\r\n",
                   TState::Partial, 38, 48, 0},
        TFrameCase{"LengthOverTheLimit", "GET / HTTP/1.1\r\nContent-Length: 11\r\n\r\n",
                   TState::Refused, 38, 38, 413},
        TFrameCase{"LengthBeyondEveryNumber",
                   "GET / HTTP/1.1\r\nContent-Length: 99999999999999999999999\r\n\r\n",
                   TState::Refused, 59, 59, 413},
        TFrameCase{"LengthNotANumber", "GET / HTTP/1.1\r\nContent-Length: 5x\r\n\r\n",
                   TState::Refused, 38, 38, 400},
        TFrameCase{"LengthSigned", "GET / HTTP/1.1\r\nContent-Length: -1\r\n\r\n", TState::Refused,
                   38, 38, 400},
        TFrameCase{"LengthEmpty", "GET / HTTP/1.1\r\nContent-Length:\r\n\r\n", TState::Refused, 35,
                   35, 400},
        TFrameCase{"LengthsDiffer",
                   "GET / HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\n",
                   TState::Refused, 56, 56, 400},
        TFrameCase{"TransferCoded", "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n",
                   TState::Refused, 47, 47, 411},
        TFrameCase{"HeadEndsPastTheLimit", std::string(kMaxHead - 3, 'a') + "\r\n\r\n",
                   TState::Refused, 0, 0, 431},
        TFrameCase{"HeadEndsAtTheLimit", std::string(kMaxHead - 4, 'a') + "\r\n\r\n",
                   TState::Complete, kMaxHead, kMaxHead, 0},
        TFrameCase{"HeadNotEndedAtTheLimit", std::string(kMaxHead, 'a'), TState::Refused, 0, 0,
                   431}),
    [](const auto& info) { return info.param.Name; });

}  // namespace
