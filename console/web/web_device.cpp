#include "console/web/web_device.h"

#include <emscripten.h>

#include <cstring>

namespace vora {

namespace {

WebDevice* current = nullptr;

// Bytes of keys the page writes before it calls vora_web_input.
uint8_t inputBuffer[WebDevice::kInputBufferSize];

constexpr ScreenCell kClearedCell{' ', 0x07};  // what the first clear leaves

ScreenCell Shown(const ScreenCell& c) {
  return ScreenCell{static_cast<uint16_t>(c.Char & 0xFF), static_cast<uint16_t>(c.Attr & 0xFF)};
}

}  // namespace

}  // namespace vora

// --- the page's side (web/vora.js) ---

// Hands the bytes to the page's terminal (one write); they are copied.
EM_JS(void, vora_page_write, (const char* data, int size),
      { Module.voraWrite(HEAPU8.slice(data, data + size)); });

// Resolves when the page has handed over keys, or after ms milliseconds (ms < 0:
// no limit). The program's stack is put aside meanwhile and the page runs on.
EM_ASYNC_JS(void, vora_page_wait, (int ms), { await Module.voraWaitInput(ms); });

// Resolves after ms milliseconds, on time: browsers hold a short timer back
// (4 ms and more once timers nest), which would slow every pause of the
// drawing; the page waits out the last milliseconds by yielding instead.
EM_ASYNC_JS(void, vora_page_sleep, (int ms), { await Module.voraSleep(ms); });

extern "C" {

// Where the page puts key bytes for vora_web_input.
EMSCRIPTEN_KEEPALIVE uint8_t* vora_web_input_buffer() {
  return vora::inputBuffer;
}

// size bytes of keys are in the input buffer.
EMSCRIPTEN_KEEPALIVE void vora_web_input(int size) {
  if (vora::current == nullptr || size <= 0) return;
  const auto n = std::min(static_cast<std::size_t>(size), vora::WebDevice::kInputBufferSize);
  vora::current->Feed(vora::inputBuffer, n);
}

}  // extern "C"

namespace vora {

WebDevice::WebDevice() : encoder_(EncoderOptions{true, true, false, false, false}) {
  current = this;
  sent_.fill(kClearedCell);
  // Everything is sent once: the first send clears the page's terminal to the
  // console's blanks and then paints what is not blank.
  for (int y = 0; y < kRows; ++y) dirty_.RowTouched(y, 0, kCols - 1);
}

WebDevice::~WebDevice() {
  Send();
  if (current == this) current = nullptr;
}

WebDevice* WebDevice::Current() {
  return current;
}

void WebDevice::Feed(const uint8_t* data, std::size_t size) {
  decoder_.Feed(data, size, TickCount());
}

// --- output ---

int WebDevice::BufferHeight() {
  return kRows;
}

void WebDevice::SetBufferSize(int /*cols*/, int /*rows*/) {
  // The page's terminal is 80 by 25, scaled to the window; it never changes size.
}

void WebDevice::SetWindow(const ConsoleRect& /*window*/) {}

void WebDevice::SetCursorInfo(int /*size*/, bool visible) {
  cursorVisible_ = visible;
}

void WebDevice::SetCursorPosition(int x, int y) {
  if (!grid_.Contains(x, y)) return;
  cursorX_ = x;
  cursorY_ = y;
}

void WebDevice::WriteCells(const ScreenCell* cells, int width, int height,
                           const ConsoleRect& target) {
  grid_.WriteCells(cells, width, height, target, &dirty_);
}

void WebDevice::FillAttribute(uint8_t attr, int count, int x, int y) {
  grid_.FillAttribute(attr, count, x, y, &dirty_);
}

void WebDevice::FillCharacter(uint8_t ch, int count, int x, int y) {
  grid_.FillCharacter(ch, count, x, y, &dirty_);
}

void WebDevice::ScrollRect(const ConsoleRect& scroll, const ConsoleRect& clip, int destX, int destY,
                           ScreenCell fill) {
  // The rows it moved are sent again: the page's terminal is local, so a
  // repaint costs less than keeping its scroll margins in step.
  grid_.ScrollRect(scroll, clip, destX, destY, fill, &dirty_);
}

uint8_t WebDevice::ReadAttribute(int x, int y) {
  return grid_.ReadAttribute(x, y);
}

void WebDevice::Sync() {
  Send();
}

void WebDevice::Send() {
  if (firstSend_) {
    encoder_.ClearScreen(true);
    firstSend_ = false;
  }
  if (!cursorVisible_) encoder_.ShowCursor(false);
  for (int y = 0; y < kRows; ++y) {
    Span& span = dirty_.Rows[static_cast<std::size_t>(y)];
    if (span.Lo > span.Hi) continue;
    ScreenCell frame[kCols];
    const ScreenCell* row = grid_.Row(y);
    for (int x = 0; x < kCols; ++x) frame[x] = Shown(row[x]);
    encoder_.ComposeRow(y, frame, sent_.data() + y * kCols, span.Lo, span.Hi, kCols);
    span = Span{};
  }
  if (cursorVisible_) {
    encoder_.MoveTo(cursorX_, cursorY_);
    encoder_.ShowCursor(true);
  }
  std::string& out = encoder_.Out();
  if (out.empty()) return;
  vora_page_write(out.data(), static_cast<int>(out.size()));
  out.clear();
}

void WebDevice::Bell() {
  Send();
  vora_page_write("\a", 1);
}

void WebDevice::Restore() {
  Send();
}

// --- input ---

void WebDevice::SetInputMode(uint32_t /*mode*/) {
  // The page's terminal hands over every key as it is: the raw mode the drivers ask for.
}

bool WebDevice::WaitInput(uint32_t timeoutMs) {
  Sync();
  decoder_.Expire(TickCount());
  if (decoder_.EventCount() > 0) return true;
  const uint64_t start = TickCount();
  for (;;) {
    const uint64_t now = TickCount();
    int64_t wait = -1;
    if (timeoutMs != kInfinite) {
      const uint64_t elapsed = now - start;
      wait = elapsed >= timeoutMs ? 0 : static_cast<int64_t>(timeoutMs - elapsed);
    }
    // An incomplete sequence (a lone ESC so far) bounds the wait: its escape
    // timeout may run out first.
    const uint32_t expiry = decoder_.MsUntilExpiry(now);
    if (expiry != kInfinite && (wait < 0 || expiry < wait)) wait = expiry;
    vora_page_wait(static_cast<int>(wait));
    decoder_.Expire(TickCount());
    if (decoder_.EventCount() > 0) return true;
    if (timeoutMs != kInfinite && TickCount() - start >= timeoutMs) return false;
  }
}

bool WebDevice::ReadInputEvent(InputEvent& event) {
  return decoder_.Next(event);
}

uint32_t WebDevice::PendingEvents() {
  decoder_.Expire(TickCount());
  return static_cast<uint32_t>(decoder_.EventCount());
}

// --- time ---

void WebDevice::Sleep(uint32_t ms) {
  Sync();
  // Keys that come meanwhile reach the decoder with the time they came.
  vora_page_sleep(static_cast<int>(ms));
}

uint64_t WebDevice::TickCount() {
  return static_cast<uint64_t>(emscripten_get_now());
}

}  // namespace vora
