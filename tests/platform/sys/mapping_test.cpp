/*
 * Shares named memory blocks between handles, views and processes through CreateFileMappingA,
 * OpenFileMappingA and MapViewOfFile. Held keeps one block open in this process, while Fixture
 * starts a second program that creates or opens the same name and obeys "set" and "get" lines.
 * Reading each reply before the next step keeps the processes in order. A block lives as long as
 * some handle, view or live process holds it, and the tests follow that from first creation to
 * last release.
 */
#include "win/mapping.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <string>

#include "child.h"
#include "layer/shared_memory.h"
#include "test_root.h"
#include "win/files.h"
#include "win/system.h"

namespace {

// Not a multiple of four: 510 / 4 gives 127 whole DWORDs, and the last two bytes lie outside them.
constexpr DWORD kSize = 510;

// The process id separates parallel runs and the counter separates calls within one, so no test
// meets a block left by another.
std::string UniqueName() {
  static std::atomic<int> counter{0};
  return "SysTestBlock-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
}

class MappingTest : public FreshRoot {
 protected:
  // A block held by this process: handle and view.
  struct Held {
    HANDLE handle = nullptr;
    DWORD* view = nullptr;
    DWORD error = 0;
    // Can be called twice, since both members are cleared. There is no destructor, so a test has
    // to call it to let the block go.
    void Release() {
      if (view) UnmapViewOfFile(view);
      if (handle) CloseHandle(handle);
      view = nullptr;
      handle = nullptr;
    }
  };
  Held Create(const std::string& name, DWORD protect = PAGE_READWRITE) {
    Held h;
    h.handle = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, protect, 0, kSize, name.c_str());
    // Read at once, before mapping the view can change it. A successful create still reports
    // ERROR_ALREADY_EXISTS when it joined an existing block.
    h.error = GetLastError();
    if (h.handle)
      h.view = static_cast<DWORD*>(
          MapViewOfFile(h.handle, protect == PAGE_READWRITE ? FILE_MAP_ALL_ACCESS : FILE_MAP_READ, 0, 0, 0));
    return h;
  }
  std::unique_ptr<Child> Fixture(const char* mode, const std::string& name) {
    auto child = std::make_unique<Child>(std::vector<std::string>{MAPPING_FIXTURE, mode, name});
    EXPECT_TRUE(child->started());
    return child;
  }
};

TEST_F(MappingTest, TwoProcessesShareOneBlockThatLivesWhileAnyHolds) {
  const std::string name = UniqueName();
  auto first = Fixture("create", name);
  EXPECT_EQ(first->ReadLine(), "existed=0 value=0");
  first->Send("set 1234");
  EXPECT_EQ(first->ReadLine(), "ok");

  auto second = Fixture("create", name);
  EXPECT_EQ(second->ReadLine(), "existed=1 value=1234");
  second->Send("set 5678");
  EXPECT_EQ(second->ReadLine(), "ok");
  first->Send("get");
  EXPECT_EQ(first->ReadLine(), "value=5678");  // one memory, not two copies

  first->CloseInput();
  EXPECT_EQ(first->Wait(), 0);
  {
    // The first process has exited by now, so the value 5678 can come from the second one's hold
    // alone. This hold must be released again, or the fresh block below would not be fresh.
    Held held = Create(name);  // the second process still holds it
    ASSERT_NE(held.view, nullptr);
    EXPECT_EQ(held.error, ERROR_ALREADY_EXISTS);
    EXPECT_EQ(held.view[0], 5678u);
    held.Release();
  }
  second->CloseInput();
  EXPECT_EQ(second->Wait(), 0);

  Held fresh = Create(name);
  ASSERT_NE(fresh.view, nullptr);
  EXPECT_EQ(fresh.error, NO_ERROR);
  EXPECT_EQ(fresh.view[0], 0u);
  fresh.Release();
}

TEST_F(MappingTest, BlockOfAKilledProcessIsNotTakenForALivePartner) {
  const std::string name = UniqueName();
  auto holder = Fixture("create", name);
  EXPECT_EQ(holder->ReadLine(), "existed=0 value=0");
  holder->Send("set 99");
  EXPECT_EQ(holder->ReadLine(), "ok");
  holder->Kill();
  // Waiting makes sure the holder is really dead before the name is tried again. SIGKILL is 9, so
  // the code is 137.
  EXPECT_EQ(holder->Wait(), 128 + SIGKILL);

  auto opener = Fixture("open", name);
  EXPECT_EQ(opener->ReadLine(), "failed=" + std::to_string(ERROR_FILE_NOT_FOUND));

  Held fresh = Create(name);
  ASSERT_NE(fresh.view, nullptr);
  EXPECT_EQ(fresh.error, NO_ERROR);
  // The old block held 99, so zeros throughout show that a new one was made and the old memory was
  // not taken over.
  for (DWORD i = 0; i < kSize / 4; ++i) ASSERT_EQ(fresh.view[i], 0u) << i;
  fresh.Release();
}

TEST_F(MappingTest, OpenFindsALiveBlockAndSeesItsData) {
  const std::string name = UniqueName();
  Held held = Create(name);
  ASSERT_NE(held.view, nullptr);
  held.view[0] = 42;
  auto opener = Fixture("open", name);
  EXPECT_EQ(opener->ReadLine(), "existed=0 value=42");
  opener->Send("set 43");
  EXPECT_EQ(opener->ReadLine(), "ok");
  EXPECT_EQ(held.view[0], 43u);
  opener->CloseInput();
  EXPECT_EQ(opener->Wait(), 0);
  EXPECT_EQ(held.view[0], 43u);  // the opener's close does not end the creator's block
  held.Release();
}

TEST_F(MappingTest, OnlyTheUserCanOpenTheBlock) {
  const std::string name = UniqueName();
  Held held = Create(name);
  ASSERT_NE(held.view, nullptr);
  const std::string shm = layer::sys::SharedMemoryName(name);
  // The user id is part of the shared memory name, which keeps users apart.
  EXPECT_NE(shm.find("-" + std::to_string(getuid()) + "-"), std::string::npos) << shm;
  struct stat st {};
  ASSERT_EQ(stat(("/dev/shm" + shm).c_str(), &st), 0) << shm;
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(st.st_uid, getuid());
  // Two companion files in the root's objects directory go with each block and carry the same
  // owner-only mode.
  for (const char* suffix : {".gate", ".holders"}) {
    ASSERT_EQ(stat((root() / "objects" / (name + suffix)).c_str(), &st), 0) << suffix;
    EXPECT_EQ(st.st_mode & 0777, 0600u) << suffix;
  }
  held.Release();
  EXPECT_NE(stat(("/dev/shm" + shm).c_str(), &st), 0) << "the last close removes the block";
}

TEST_F(MappingTest, NamesAreKeptApartByRootAndEncoded) {
  const std::string a = layer::sys::SharedMemoryName("Odd/Name \\x");
  // The search starts at 1 to pass over the leading slash that a shared memory name has; no other
  // may follow.
  EXPECT_EQ(a.find('/', 1), std::string::npos) << a;
  EXPECT_EQ(a.find(' '), std::string::npos) << a;
  // The "Local\" prefix is dropped, while the case of letters counts.
  EXPECT_EQ(layer::sys::SharedMemoryName("Local\\Same"), layer::sys::SharedMemoryName("Same"));
  EXPECT_NE(layer::sys::SharedMemoryName("same"), layer::sys::SharedMemoryName("Same"));
  const std::string before = layer::sys::SharedMemoryName("Same");
  setenv("SAVERS_ROOT", (dir() / "other").c_str(), 1);
  // The root has to be looked up again after the variable changes; the same block name then gives
  // a different shared memory name.
  layer::ResetRootForTesting();
  EXPECT_NE(layer::sys::SharedMemoryName("Same"), before);
}

TEST_F(MappingTest, InOneProcessHandlesAndViewsShareTheBlock) {
  const std::string name = UniqueName();
  Held a = Create(name);
  ASSERT_NE(a.view, nullptr);
  EXPECT_EQ(a.error, NO_ERROR);
  Held b = Create(name);
  ASSERT_NE(b.view, nullptr);
  EXPECT_EQ(b.error, ERROR_ALREADY_EXISTS);
  // Two addresses, one memory: what is written through one view is read through the other.
  EXPECT_NE(a.view, b.view);
  a.view[10] = 7;
  EXPECT_EQ(b.view[10], 7u);

  // A view keeps the block alive after every handle is closed, as on Windows.
  EXPECT_TRUE(CloseHandle(a.handle));
  EXPECT_TRUE(CloseHandle(b.handle));
  // Cleared so that the later Release calls unmap the views without closing the handles a second
  // time.
  a.handle = b.handle = nullptr;
  HANDLE opened = OpenFileMappingA(FILE_MAP_READ, FALSE, name.c_str());
  ASSERT_NE(opened, nullptr);
  // Closed at once, so the two views are again the last holders and their release ends the block.
  CloseHandle(opened);
  a.Release();
  b.Release();
  EXPECT_EQ(OpenFileMappingA(FILE_MAP_READ, FALSE, name.c_str()), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(MappingTest, RefusesWhatWindowsRefuses) {
  const std::string name = UniqueName();
  HANDLE readOnly = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READONLY, 0, kSize, name.c_str());
  ASSERT_NE(readOnly, nullptr);
  EXPECT_EQ(MapViewOfFile(readOnly, FILE_MAP_WRITE, 0, 0, 0), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  // A view's offset must be a multiple of the allocation granularity, which 100 is not. The next
  // request fails for asking 511 bytes of a 510-byte block.
  EXPECT_EQ(MapViewOfFile(readOnly, FILE_MAP_READ, 0, 100, 0), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_MAPPED_ALIGNMENT);
  EXPECT_EQ(MapViewOfFile(readOnly, FILE_MAP_READ, 0, 0, kSize + 1), nullptr);
  EXPECT_EQ(MapViewOfFile(reinterpret_cast<HANDLE>(0x7777), FILE_MAP_READ, 0, 0, 0), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  void* view = MapViewOfFile(readOnly, FILE_MAP_READ, 0, 0, 0);
  ASSERT_NE(view, nullptr);
  // Only the address that MapViewOfFile returned can be unmapped, and only once.
  EXPECT_FALSE(UnmapViewOfFile(static_cast<char*>(view) + 4));
  EXPECT_TRUE(UnmapViewOfFile(view));
  EXPECT_FALSE(UnmapViewOfFile(view));
  EXPECT_TRUE(CloseHandle(readOnly));

  // A block without a file behind it needs a size, a real file handle is not supported, and a
  // backslash is refused in a name with no known prefix.
  EXPECT_EQ(CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 0, name.c_str()), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(CreateFileMappingA(reinterpret_cast<HANDLE>(0x1234), nullptr, PAGE_READWRITE, 0, kSize, name.c_str()),
            nullptr);
  EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
  EXPECT_EQ(CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, kSize, "Bad\\Name"), nullptr);

  HANDLE unnamed = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, kSize, nullptr);
  ASSERT_NE(unnamed, nullptr);
  auto* bytes = static_cast<BYTE*>(MapViewOfFile(unnamed, FILE_MAP_WRITE, 0, 0, 0));
  ASSERT_NE(bytes, nullptr);
  // Index 509 is the last byte of the block, so the whole requested size is writable.
  bytes[kSize - 1] = 1;
  EXPECT_TRUE(UnmapViewOfFile(bytes));
  EXPECT_TRUE(CloseHandle(unnamed));
}

}  // namespace
