// The automation on Windows: its file writes, and message boxes answered by SAVERS_ANSWERS and
// logged to SAVERS_UI_LOG as on Linux.

#define SAVERS_WIN32_BACKEND
#include "layer/automation.h"

#include "core/automation_files.h"
#include "message_box_script.h"
#include "win/user.h"

namespace layer::automation {

bool AppendWholeLine(const std::string& path, std::string_view line) {
  // FILE_APPEND_DATA alone: every write lands at the end as one piece.
  HANDLE file = CreateFileA(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const BOOL ok = WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  CloseHandle(file);
  return ok && written == line.size();
}

// A Windows program always has its desktop.
void RequireDisplay() {}

}  // namespace layer::automation

namespace {

int SystemBox(HWND owner, const layer::host::detail::Kind&, const char* text, const char* caption, UINT type) {
  return MessageBoxA(owner, text, caption, type);
}

}  // namespace

int SaversMessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  return layer::host::detail::LoggedMessageBox(owner, text, caption, type, SystemBox);
}
