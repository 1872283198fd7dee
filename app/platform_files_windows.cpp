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

namespace {

// The lock file inside a run's folder: open for as long as the run lives, shared
// with nobody who would delete it, and deleted by the system when its handle
// closes, also when the process dies. A folder whose lock can be deleted (or
// has none) belongs to no living run.
constexpr const wchar_t* kLockName = L"\\vora.lock";
std::atomic<HANDLE> runLock{INVALID_HANDLE_VALUE};

HANDLE CreateLock(const std::wstring& folder) {
  return CreateFileW((folder + kLockName).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                     CREATE_NEW, FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
}

// "vora-" followed by digits, "-" and digits: the names MakeRunFolder gives.
bool IsRunFolderName(const std::wstring& name) {
  if (name.compare(0, 5, L"vora-") != 0) return false;
  std::size_t i = 5;
  int groups = 0;
  while (i < name.size()) {
    const std::size_t start = i;
    while (i < name.size() && name[i] >= L'0' && name[i] <= L'9') ++i;
    if (i == start) return false;
    ++groups;
    if (i == name.size()) break;
    if (name[i] != L'-' || groups == 2) return false;
    ++i;
  }
  return groups == 2;
}

// Removes a folder a run left behind when it ended without its shutdown (a
// crash, a kill, a logoff, a window closed too late): its files, then the folder.
// A folder whose lock is held is a living run's and is left alone.
void RemoveIfAbandoned(const std::wstring& folder) {
  if (!DeleteFileW((folder + kLockName).c_str()) && GetLastError() != ERROR_FILE_NOT_FOUND) {
    return;
  }
  WIN32_FIND_DATAW entry{};
  HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &entry);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) continue;
      const std::wstring file = folder + L"\\" + entry.cFileName;
      SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);
      DeleteFileW(file.c_str());
    } while (FindNextFileW(find, &entry));
    FindClose(find);
  }
  RemoveDirectoryW(folder.c_str());
}

void RemoveAbandonedRunFolders(const std::wstring& base) {
  WIN32_FIND_DATAW entry{};
  HANDLE find = FindFirstFileW((base + L"vora-*").c_str(), &entry);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) continue;
    if ((entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) continue;  // not ours
    if (IsRunFolderName(entry.cFileName)) RemoveIfAbandoned(base + entry.cFileName);
  } while (FindNextFileW(find, &entry));
  FindClose(find);
}

}  // namespace

// The label names a door's node; doors run on POSIX only, so no run here has one.
std::string MakeRunFolder(std::string& error, const std::string& /*label*/) {
  // The reader's own temporary folder (%TMP%, %TEMP% or the profile's), which no
  // other user can enter; the run's folder inside it has a fresh name.
  std::wstring base(MAX_PATH + 1, L'\0');
  const DWORD n = GetTempPathW(static_cast<DWORD>(base.size()), base.data());
  if (n == 0 || n > base.size()) {
    error = "cannot find the temporary folder: " + SystemMessage(GetLastError());
    return "";
  }
  base.resize(n);
  if (base.back() != L'\\') base.push_back(L'\\');
  RemoveAbandonedRunFolders(base);
  const std::string dir = NarrowPath(base);
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::wstring folder = base + L"vora-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                                std::to_wstring(freshCounter.fetch_add(1));
    if (!CreateDirectoryW(folder.c_str(), nullptr)) {
      const DWORD why = GetLastError();
      if (why == ERROR_ALREADY_EXISTS) continue;
      error = "cannot make a folder for this run's files in " + dir + ": " + SystemMessage(why);
      return "";
    }
    // Another run starting at this moment may take the folder for an abandoned
    // one before the lock is in it: then it is gone, and the next name is tried.
    const HANDLE lock = CreateLock(folder);
    if (lock == INVALID_HANDLE_VALUE) {
      RemoveDirectoryW(folder.c_str());
      continue;
    }
    runLock.store(lock);
    const std::string path = NarrowPath(folder);
    RegisterRunFolder(path);
    return AddSlash(path);
  }
  error = "cannot make a folder for this run's files in " + dir;
  return "";
}

void ReleaseRunFolderLock() noexcept {
  const HANDLE lock = runLock.exchange(INVALID_HANDLE_VALUE);
  if (lock != INVALID_HANDLE_VALUE) CloseHandle(lock);
}

// The saved text stays in code page 437 on Windows; its file name is UTF-8 like
// every path here (see base/wide_path.h).
bool EnvironmentIsUtf8() {
  return false;
}

}  // namespace vora
