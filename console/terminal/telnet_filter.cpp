#include "console/terminal/telnet_filter.h"

namespace vora {

using namespace telnet;

std::string TelnetFilter::Greeting() {
  std::string out;
  for (const uint8_t option : {kEcho, kSga}) {
    if (us_[option] == Side::No) {
      us_[option] = Side::WantYes;
      out += {static_cast<char>(kIac), static_cast<char>(kWill), static_cast<char>(option)};
    }
  }
  for (const uint8_t option : {kSga, kNaws}) {
    if (him_[option] == Side::No) {
      him_[option] = Side::WantYes;
      out += {static_cast<char>(kIac), static_cast<char>(kDo), static_cast<char>(option)};
    }
  }
  return out;
}

// The client may turn on the window size, binary input and go-ahead
// suppression; the door takes nothing else from it.
bool TelnetFilter::WantHim(uint8_t option) {
  return option == kNaws || option == kBinary || option == kSga;
}

// The door echoes, suppresses go-ahead and sends binary (code page 437 needs all eight bits).
bool TelnetFilter::WantUs(uint8_t option) {
  return option == kEcho || option == kSga || option == kBinary;
}

void TelnetFilter::Reply(uint8_t command, uint8_t option) {
  replies_ += {static_cast<char>(kIac), static_cast<char>(command), static_cast<char>(option)};
}

// Only a request that changes an option's state is answered, so two sides
// never answer each other for ever (RFC 1143, without the queue).
void TelnetFilter::Negotiate(uint8_t command, uint8_t option) {
  Side& him = him_[option];
  Side& us = us_[option];
  switch (command) {
    case kWill:
      if (him == Side::Yes) break;
      if (!WantHim(option)) {
        if (him == Side::No) Reply(kDont, option);
        him = Side::No;
      } else {
        if (him == Side::No) Reply(kDo, option);
        him = Side::Yes;
      }
      break;
    case kWont:
      if (him == Side::Yes) Reply(kDont, option);
      him = Side::No;
      break;
    case kDo:
      if (us == Side::Yes) break;
      if (!WantUs(option)) {
        if (us == Side::No) Reply(kWont, option);
        us = Side::No;
      } else {
        if (us == Side::No) Reply(kWill, option);
        us = Side::Yes;
      }
      break;
    case kDont:
      if (us == Side::Yes) Reply(kWont, option);
      us = Side::No;
      break;
    default:
      break;
  }
}

void TelnetFilter::EndSub() {
  // NAWS: width and height, two bytes each, high byte first.
  if (!subTooLong_ && sub_.size() == 5 && static_cast<uint8_t>(sub_[0]) == kNaws) {
    const auto b = [&](std::size_t i) { return static_cast<int>(static_cast<uint8_t>(sub_[i])); };
    const int cols = b(1) * 256 + b(2);
    const int rows = b(3) * 256 + b(4);
    if (cols > 0 && rows > 0) {
      cols_ = cols;
      rows_ = rows;
    }
  }
  sub_.clear();
  subTooLong_ = false;
}

void TelnetFilter::AfterIac(uint8_t b, std::string& data) {
  if (b == kIac) {
    data.push_back(static_cast<char>(kIac));  // IAC IAC: the data byte 255
    state_ = State::Data;
  } else if (b == kWill || b == kWont || b == kDo || b == kDont) {
    command_ = b;
    state_ = State::Option;
  } else if (b == kSb) {
    sub_.clear();
    subTooLong_ = false;
    state_ = State::Sub;
  } else {
    state_ = State::Data;  // NOP, GA, AYT, a stray SE and the like carry no data
  }
}

void TelnetFilter::Feed(const uint8_t* bytes, std::size_t size, std::string& data) {
  for (std::size_t i = 0; i < size; ++i) {
    const uint8_t b = bytes[i];
    switch (state_) {
      case State::Data:
        if (b == kIac) {
          state_ = State::Iac;
        } else {
          data.push_back(static_cast<char>(b));
        }
        break;
      case State::Iac:
        AfterIac(b, data);
        break;
      case State::Option:
        Negotiate(command_, b);
        state_ = State::Data;
        break;
      case State::Sub:
        if (b == kIac) {
          state_ = State::SubIac;
        } else if (sub_.size() < kSubMax) {
          sub_.push_back(static_cast<char>(b));
        } else {
          subTooLong_ = true;
        }
        break;
      case State::SubIac:
        if (b == kSe) {
          EndSub();
          state_ = State::Data;
        } else if (b == kIac) {
          // IAC IAC inside a subnegotiation: the byte 255 (a size of 255 is sent so).
          if (sub_.size() < kSubMax) {
            sub_.push_back(static_cast<char>(kIac));
          } else {
            subTooLong_ = true;
          }
          state_ = State::Sub;
        } else {
          // A client that forgot IAC SE: the subnegotiation ends, and the
          // command after IAC is read as one.
          EndSub();
          AfterIac(b, data);
        }
        break;
    }
  }
}

std::string TelnetFilter::TakeReplies() {
  std::string r;
  r.swap(replies_);
  return r;
}

bool TelnetFilter::TakeSize(int& cols, int& rows) {
  if (cols_ == 0 || (cols_ == takenCols_ && rows_ == takenRows_)) return false;
  takenCols_ = cols = cols_;
  takenRows_ = rows = rows_;
  return true;
}

void TelnetFilter::Escape(std::string_view data, std::string& out) {
  out.reserve(out.size() + data.size());
  for (const char c : data) {
    out.push_back(c);
    if (static_cast<uint8_t>(c) == kIac) out.push_back(c);
  }
}

std::string TelnetFilter::Escape(std::string_view data) {
  std::string out;
  Escape(data, out);
  return out;
}

}  // namespace vora
