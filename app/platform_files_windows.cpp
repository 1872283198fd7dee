#include <windows.h>

#include <atomic>
#include <string>

#include "app/platform_files.h"
#include "app/temp_files.h"
#include "app/windows_text.h"
#include "text/strings.h"

namespace vora {

namespace {

std::string DirectoryOf(const std::string& fileName) {
  const std::size_t sep = fileName.find_last_of("\\/:");
  if (sep == std::string::npos) return "";
  return fileName.substr(0, sep + 1);
}

std::atomic<unsigned> freshCounter{0};

// A fresh file beside fileName, created exclusively (CREATE_NEW) so that no
// other file or link is ever opened in its place.
HANDLE CreateFresh(const std::string& dir, std::string& fresh, DWORD& error) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    fresh = dir + ".vora-" + std::to_string(GetCurrentProcessId()) + "-" +
            std::to_string(freshCounter.fetch_add(1)) + "-" + std::to_string(GetTickCount64());
    HANDLE h = CreateFileW(WidePath(fresh).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) return h;
    error = GetLastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return h;
  }
  return INVALID_HANDLE_VALUE;
}

bool WriteAll(HANDLE h, const uint8_t* data, std::size_t size) {
  while (size > 0) {
    const DWORD chunk = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
    DWORD written = 0;
    if (!WriteFile(h, data, chunk, &written, nullptr) || written == 0) return false;
    data += written;
    size -= written;
  }
  return true;
}

}  // namespace

std::string WriteFileReplacing(const std::string& fileName, const uint8_t* data, std::size_t size) {
  std::string fresh;
  DWORD error = ERROR_FILE_EXISTS;
  HANDLE h = CreateFresh(DirectoryOf(fileName), fresh, error);
  if (h == INVALID_HANDLE_VALUE) return SystemMessage(error);
  RegisterTemporaryFile(fresh);
  const bool written = WriteAll(h, data, size);
  error = GetLastError();
  if (!CloseHandle(h) || !written) {
    if (written) error = GetLastError();
    DeleteFileW(WidePath(fresh).c_str());
    ForgetTemporaryFile(fresh);
    return SystemMessage(error);
  }
  RegisterTemporaryFile(fileName);
  // rename() cannot replace an existing file on Windows; MoveFileEx can.
  if (!MoveFileExW(WidePath(fresh).c_str(), WidePath(fileName).c_str(),
                   MOVEFILE_REPLACE_EXISTING)) {
    error = GetLastError();
    DeleteFileW(WidePath(fresh).c_str());
    ForgetTemporaryFile(fresh);
    ForgetTemporaryFile(fileName);
    return SystemMessage(error);
  }
  ForgetTemporaryFile(fresh);
  return "";
}

bool IsExistingFile(const std::string& name) {
  const DWORD attributes = GetFileAttributesW(WidePath(name).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

void RemoveFile(const std::string& name) {
  DeleteFileW(WidePath(name).c_str());
}

std::string ExecutableDirectory() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return AddSlash(".");
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    path.resize(path.size() * 2);
  }
  const std::size_t sep = path.find_last_of(L"\\/");
  if (sep == std::wstring::npos) return AddSlash(".");
  return AddSlash(NarrowPath(path.substr(0, sep)));
}

std::string MakeRunFolder(std::string& error, const std::string& label) {
  // The reader's own temporary folder (%TMP%, %TEMP% or the profile's), which no
  // other user can enter; the run's folder inside it has a fresh name.
  std::wstring base(MAX_PATH + 1, L'\0');
  const DWORD n = GetTempPathW(static_cast<DWORD>(base.size()), base.data());
  if (n == 0 || n > base.size()) {
    error = "cannot find the temporary folder: " + SystemMessage(GetLastError());
    return "";
  }
  base.resize(n);
  const std::string dir = AddSlash(NarrowPath(base));
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string folder = dir + "vora-" + (label.empty() ? "" : label + "-") +
                               std::to_string(GetCurrentProcessId()) + "-" +
                               std::to_string(freshCounter.fetch_add(1));
    if (CreateDirectoryW(WidePath(folder).c_str(), nullptr)) {
      RegisterRunFolder(folder);
      return AddSlash(folder);
    }
    const DWORD why = GetLastError();
    if (why != ERROR_ALREADY_EXISTS) {
      error = "cannot make a folder for this run's files in " + dir + ": " + SystemMessage(why);
      return "";
    }
  }
  error = "cannot make a folder for this run's files in " + dir;
  return "";
}

bool EnvironmentIsUtf8() {
  return false;
}

}  // namespace vora
