/*
 * Checks the Win32 file calls, the C runtime's fopen and the layer's own piecewise reader and
 * writer against real files on the host's disk. The tests arrange files through the standard
 * library, act through calls that take Windows paths, and then compare the error code with what
 * lies on disk. The rule behind many of them is that new contents gather in a temporary file
 * beside the target and take its name only on close or Commit, so a reader meets the old file or
 * the new one, not a part. GetLastError and errno keep only the latest outcome, so each is checked
 * straight after its call.
 */
#include "win/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <set>

#include "layer/whole_file.h"
#include "read_file.h"
#include "test_root.h"
#include "win/crt.h"
#include "win/system.h"

namespace fs = std::filesystem;

namespace {

// Gives the tests an empty folder C:\Work on the emulated drive, plus helpers that touch the disk
// without the calls under test, so that a fault in those calls cannot hide itself.
class FilesTest : public FreshRoot {
 protected:
  // The base must be set up first, as driveC() is only asked for its path afterwards.
  void SetUp() override {
    FreshRoot::SetUp();
    fs::create_directories(driveC() / "Work");
  }
  // The stream is a temporary that dies at the end of the statement, so the text is flushed and
  // the file closed before the caller goes on. An existing file is cut to nothing first, and
  // binary mode keeps the bytes as given.
  static void Spill(const fs::path& p, std::string_view text) { std::ofstream(p, std::ios::binary) << text; }
  // Files in a folder, hidden temporaries included.
  static std::set<std::string> Names(const fs::path& dir) {
    // A set sorts the names, so comparisons do not hang on the order in which the host lists a
    // folder.
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
  }
};

TEST_F(FilesTest, WriteThenReadBackThroughHandles) {
  HANDLE out = CreateFileA("C:\\Work\\a.bin", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(out, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  // The count is passed on its own, so the zero bytes inside the literal are written too; anything
  // that measured the text as a C string would stop after 4 bytes.
  ASSERT_TRUE(WriteFile(out, "AVRX\0\0\0\0", 8, &written, nullptr));
  EXPECT_EQ(written, 8u);
  EXPECT_TRUE(CloseHandle(out));

  // Opened in another spelling on purpose: the host's file system may tell a.bin from A.BIN, but
  // the emulated drive must not.
  HANDLE in = CreateFileA("c:\\work\\A.BIN", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(in, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetFileSize(in, nullptr), 8u);
  char buffer[16] = {};
  DWORD read = 0;
  ASSERT_TRUE(ReadFile(in, buffer, sizeof buffer, &read, nullptr));  // fewer bytes at the end is success
  EXPECT_EQ(read, 8u);
  EXPECT_EQ(std::string(buffer, 4), "AVRX");
  // At the end of the file a read still succeeds and reports 0 bytes; that is how a Win32 caller
  // recognises the end, so an error here would break ordinary read loops.
  ASSERT_TRUE(ReadFile(in, buffer, 4, &read, nullptr));
  EXPECT_EQ(read, 0u);
  EXPECT_TRUE(CloseHandle(in));
  EXPECT_FALSE(CloseHandle(in));  // a closed handle is refused
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST_F(FilesTest, ANewFileAppearsOnlyWhenClosed) {
  Spill(driveC() / "Work" / "keep.dat", "old contents");
  HANDLE out = CreateFileA("C:\\Work\\keep.dat", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(out, INVALID_HANDLE_VALUE);
  // The open succeeded, yet the last error is set: with CREATE_ALWAYS this is the one sign that a
  // file of that name was there before.
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  DWORD written;
  WriteFile(out, "new", 3, &written, nullptr);
  EXPECT_EQ(support::ReadText(driveC() / "Work" / "keep.dat"), "old contents");  // still whole while writing
  CloseHandle(out);
  EXPECT_EQ(support::ReadText(driveC() / "Work" / "keep.dat"), "new");
  EXPECT_EQ(Names(driveC() / "Work"), std::set<std::string>{"keep.dat"});  // no temporary left
}

TEST_F(FilesTest, OpenErrorsAreWindowsErrors) {
  // Each row is one failing open: the path, how to open it, and the error expected. A missing file
  // and a missing folder must stay apart, and the folder error is the same whether the call would
  // open or create.
  struct Case {
    const char* path;
    DWORD disposition;
    DWORD error;
  } cases[] = {
      {"C:\\Work\\missing.txt", OPEN_EXISTING, ERROR_FILE_NOT_FOUND},
      {"C:\\NoFolder\\x.txt", OPEN_EXISTING, ERROR_PATH_NOT_FOUND},
      {"C:\\NoFolder\\x.txt", CREATE_ALWAYS, ERROR_PATH_NOT_FOUND},
      {"C:\\Work", OPEN_EXISTING, ERROR_ACCESS_DENIED},
      {"", OPEN_EXISTING, ERROR_INVALID_NAME},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(CreateFileA(c.path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, c.disposition, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), c.error);
  }
  // CREATE_NEW refuses a file that exists with ERROR_FILE_EXISTS, while CREATE_ALWAYS, tested
  // above, accepts it and reports ERROR_ALREADY_EXISTS.
  Spill(driveC() / "Work" / "there", "x");
  EXPECT_EQ(CreateFileA("C:\\Work\\there", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
}

TEST_F(FilesTest, CopyDeleteAndMove) {
  Spill(driveC() / "Work" / "src.scr", "saver");
  EXPECT_TRUE(CopyFileA("C:\\Work\\src.scr", "C:\\WINDOWS\\SYSTEM\\Quor30.scr", FALSE));
  EXPECT_EQ(support::ReadText(driveC() / "WINDOWS" / "SYSTEM" / "Quor30.scr"), "saver");
  // The last argument TRUE forbids replacing. The target is spelled differently from the file made
  // above, so this also shows that the check for an existing file ignores case.
  EXPECT_FALSE(CopyFileA("C:\\Work\\src.scr", "C:\\WINDOWS\\SYSTEM\\quor30.SCR", TRUE));
  EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
  // The source gets new text so that the next copy can be told from the first: if the target still
  // read "saver", nothing had been replaced, and a second file would mean the case was not
  // matched.
  Spill(driveC() / "Work" / "src.scr", "saver 2");
  EXPECT_TRUE(CopyFileA("C:\\Work\\src.scr", "C:\\WINDOWS\\SYSTEM\\quor30.SCR", FALSE));  // replaces, same file
  EXPECT_EQ(support::ReadText(driveC() / "WINDOWS" / "SYSTEM" / "Quor30.scr"), "saver 2");
  EXPECT_FALSE(CopyFileA("C:\\Work\\none", "C:\\Work\\x", FALSE));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  // The source exists here, so the path error can only come from the missing target folder.
  EXPECT_FALSE(CopyFileA("C:\\Work\\src.scr", "C:\\Nowhere\\x", FALSE));
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);

  EXPECT_TRUE(MoveFileA("C:\\Work\\src.scr", "C:\\Work\\moved.scr"));
  // Unlike CopyFileA with FALSE, a move does not replace its target, and it names the refusal
  // ERROR_ALREADY_EXISTS rather than ERROR_FILE_EXISTS.
  EXPECT_FALSE(MoveFileA("C:\\Work\\moved.scr", "C:\\WINDOWS\\SYSTEM\\Quor30.scr"));
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);

  EXPECT_TRUE(DeleteFileA("c:\\windows\\system\\QUOR30.scr"));
  EXPECT_FALSE(DeleteFileA("C:\\WINDOWS\\SYSTEM\\Quor30.scr"));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  // A folder is refused by the call that deletes files, with an access error and not as a missing
  // file.
  EXPECT_FALSE(DeleteFileA("C:\\Work"));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

TEST_F(FilesTest, FoldersAndAttributes) {
  EXPECT_TRUE(CreateDirectoryA("C:\\Work\\Sets", nullptr));
  EXPECT_FALSE(CreateDirectoryA("C:\\work\\SETS", nullptr));
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  // Only the last part of a path is made; with C:\a missing, the call fails instead of building
  // the chain.
  EXPECT_FALSE(CreateDirectoryA("C:\\a\\b\\c", nullptr));
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(GetFileAttributesA("C:\\Work\\Sets") & FILE_ATTRIBUTE_DIRECTORY, FILE_ATTRIBUTE_DIRECTORY);

  // One stray file serves three checks: it keeps the folder from being removed, it must survive
  // that refusal, and it is itself refused by RemoveDirectoryA because it is no folder.
  Spill(driveC() / "Work" / "Sets" / "stray.txt", "x");
  EXPECT_FALSE(RemoveDirectoryA("C:\\Work\\Sets"));  // not empty
  EXPECT_EQ(GetLastError(), ERROR_DIR_NOT_EMPTY);
  EXPECT_TRUE(fs::exists(driveC() / "Work" / "Sets" / "stray.txt"));
  EXPECT_FALSE(RemoveDirectoryA("C:\\Work\\Sets\\stray.txt"));
  EXPECT_EQ(GetLastError(), ERROR_DIRECTORY);
  EXPECT_TRUE(DeleteFileA("C:\\Work\\Sets\\stray.txt"));
  EXPECT_TRUE(RemoveDirectoryA("C:\\Work\\Sets"));
  EXPECT_EQ(GetFileAttributesA("C:\\Work\\Sets"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(FilesTest, FindMatchesWildcardsWithoutRegardToCase) {
  // The names probe the edges of matching: mixed case, no extension at all (README), and an
  // extension that merely begins like the wanted one (a.oruX must not match *.oru).
  for (const char* name : {"One.ORU", "two.oru", "three.txt", "README", "a.oruX"}) Spill(driveC() / "Work" / name, "x");
  fs::create_directories(driveC() / "Work" / "Sub.oru");
  const auto find = [](const char* pattern) {
    std::vector<std::string> found;
    WIN32_FIND_DATAA data;
    // FindFirstFileA already delivers the first match, which is why the loop below stores before
    // it asks for the next one. On failure the helper returns at once with an empty list and
    // leaves the last error for the test to read.
    HANDLE h = FindFirstFileA(pattern, &data);
    if (h == INVALID_HANDLE_VALUE) return found;
    do found.emplace_back(data.cFileName);
    while (FindNextFileA(h, &data));
    // The loop also ends when a step fails for another reason, so the error is checked to be the
    // one for a finished list.
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
    EXPECT_TRUE(FindClose(h));
    return found;
  };
  using V = std::vector<std::string>;
  // A folder matches like a file, and the result is sorted without regard to case: One, Sub, two.
  // A plain byte order would give the same here, but not in the *.* list below, where a.oruX comes
  // before One.ORU.
  EXPECT_EQ(find("C:\\Work\\*.oru"), (V{"One.ORU", "Sub.oru", "two.oru"}));
  EXPECT_EQ(find("c:\\work\\T??.ORU"), (V{"two.oru"}));
  // The pattern *.* takes in README although it has no dot, and the entries "." and ".." as well.
  EXPECT_EQ(find("C:\\Work\\*.*"), (V{".", "..", "a.oruX", "One.ORU", "README", "Sub.oru", "three.txt", "two.oru"}));
  EXPECT_EQ(find("C:\\Work\\nothing*"), V{});
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  WIN32_FIND_DATAA data;
  // A pattern in a missing folder is a path error; a pattern without matches in an existing
  // folder, just above, is a file error.
  EXPECT_EQ(FindFirstFileA("C:\\NoSuch\\*.*", &data), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

TEST_F(FilesTest, CrtFopenWritesWholeFiles) {
  std::FILE* f = crt::fopen("C:\\Work\\ZoikStat.dat", "w");
  ASSERT_NE(f, nullptr);
  std::fputs("Starting Zoiklings\n", f);
  // Until fclose the target name does not exist, so a program that dies while writing leaves no
  // half file under it.
  EXPECT_FALSE(fs::exists(driveC() / "Work" / "ZoikStat.dat"));
  EXPECT_EQ(crt::fclose(f), 0);
  EXPECT_EQ(support::ReadText(driveC() / "Work" / "ZoikStat.dat"), "Starting Zoiklings\n");

  f = crt::fopen("c:\\WORK\\zoikstat.DAT", "a");  // appends in place, any case
  ASSERT_NE(f, nullptr);
  std::fputs("more\n", f);
  EXPECT_EQ(crt::fclose(f), 0);
  EXPECT_EQ(support::ReadText(driveC() / "Work" / "ZoikStat.dat"), "Starting Zoiklings\nmore\n");
  // Even for writing, a missing folder gives a null stream rather than a new folder.
  EXPECT_EQ(crt::fopen("C:\\Missing\\x.dat", "w"), nullptr);
  EXPECT_EQ(crt::fopen("C:\\Work\\missing.dat", "r"), nullptr);
}

// A pipe or a folder where a file is expected must fail at once, never wait for a writer.
TEST_F(FilesTest, AFileReadInPiecesStopsAtItsLimit) {
  const fs::path file = driveC() / "Work" / "big.txt";
  std::string text;
  // The lines add up to 23,890 bytes (20 + 270 + 3,600 + 20,000 for numbers of one to four
  // digits), so reading in pieces of 1,000 needs at least 24 calls.
  for (int i = 0; i < 5000; ++i) text += std::to_string(i) + "\n";
  Spill(file, text);
  layer::FileReader reader;
  // The limit is inclusive: a file of exactly that size opens, and one byte less in the limit,
  // tried below, refuses it with EFBIG.
  ASSERT_TRUE(reader.Open("C:\\Work\\BIG.TXT", text.size()));
  EXPECT_EQ(reader.size(), text.size());
  std::string back;
  char piece[1000];
  // Read gives the bytes placed in the piece, 0 at the end and a negative number on failure. A
  // failure would end this loop as well, and the comparison of the whole text then reveals it.
  for (std::ptrdiff_t n; (n = reader.Read(piece)) > 0;) back.append(piece, static_cast<std::size_t>(n));
  EXPECT_EQ(back, text);

  layer::FileReader tooSmall;
  EXPECT_FALSE(tooSmall.Open(file.string(), text.size() - 1));
  EXPECT_EQ(errno, EFBIG);
  // A file that grows past the limit while it is read fails then.
  layer::FileReader growing;
  // The limit leaves room for 10 more bytes when the file is opened. The 100 appended next pass it
  // by 90, so the check at opening cannot catch it and Read has to.
  ASSERT_TRUE(growing.Open(file.string(), text.size() + 10));
  std::ofstream(file, std::ios::app) << std::string(100, 'x');
  std::ptrdiff_t n = 0;
  while ((n = growing.Read(piece)) > 0) {
  }
  // The last result must be -1 and not 0, or a caller would take the cut text for the complete
  // file.
  EXPECT_EQ(n, -1);
  EXPECT_EQ(errno, EFBIG);
  layer::FileReader missing;
  EXPECT_FALSE(missing.Open("C:\\Work\\none.txt", 100));
  EXPECT_EQ(errno, ENOENT);
}

TEST_F(FilesTest, AFileWrittenInPiecesAppearsWholeOnCommitOnly) {
  const fs::path file = driveC() / "Work" / "out.txt";
  Spill(file, "old");
  {
    layer::WholeFileWriter writer;
    // The second argument true means that an existing target may not be replaced. The refusal
    // leaves the writer usable, for the same object is opened again below.
    EXPECT_FALSE(writer.Open("C:\\Work\\out.txt", true));
    EXPECT_EQ(errno, EEXIST);
    ASSERT_TRUE(writer.Open("C:\\Work\\out.txt", false));
    EXPECT_TRUE(writer.Write("new "));
    EXPECT_EQ(support::ReadText(file), "old");
  }  // dropped: nothing changes, nothing is left
  EXPECT_EQ(support::ReadText(file), "old");
  EXPECT_EQ(Names(driveC() / "Work"), (std::set<std::string>{"out.txt"}));

  layer::WholeFileWriter writer;
  ASSERT_TRUE(writer.Open(file.string(), false));
  // An empty piece in the middle is accepted and adds nothing; it does not end the file.
  for (const char* piece : {"new ", "", "text"}) EXPECT_TRUE(writer.Write(piece));
  EXPECT_EQ(support::ReadText(file), "old");
  ASSERT_TRUE(writer.Commit());
  EXPECT_EQ(support::ReadText(file), "new text");
  EXPECT_EQ(Names(driveC() / "Work"), (std::set<std::string>{"out.txt"}));

  // Without replacing, a target that appears meanwhile wins.
  layer::WholeFileWriter late;
  // The target does not exist yet, so Open succeeds. The check has to be made again in Commit,
  // since another program can create the file in between, as the next lines do.
  ASSERT_TRUE(late.Open("C:\\Work\\late.txt", true));
  EXPECT_TRUE(late.Write("mine"));
  Spill(driveC() / "Work" / "late.txt", "theirs");
  EXPECT_FALSE(late.Commit());
  EXPECT_EQ(errno, EEXIST);
  EXPECT_EQ(support::ReadText(driveC() / "Work" / "late.txt"), "theirs");
}

TEST_F(FilesTest, OnlyRegularFilesOpenForReading) {
  // The folder holds two things that exist but have no file contents: a pipe and a directory.
  // Opening a pipe can block until the other end is there, which is why both must be refused.
  const fs::path fifo = driveC() / "Work" / "Zoikling.dat";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // A writer end held open here makes the old, blocking open return instead of hanging.
  const int writer = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);
  ASSERT_GE(writer, 0);
  fs::create_directories(driveC() / "Work" / "Folder.dat");
  for (const char* path : {"C:\\Work\\Zoikling.dat", "C:\\Work\\Folder.dat"}) {
    SCOPED_TRACE(path);
    // OPEN_ALWAYS may create what is missing, so it must see that the name is taken and neither
    // replace it nor report it as absent.
    for (DWORD disposition : {OPEN_EXISTING, OPEN_ALWAYS}) {
      EXPECT_EQ(CreateFileA(path, GENERIC_READ, 0, nullptr, disposition, 0, nullptr), INVALID_HANDLE_VALUE);
      EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    }
    for (const char* mode : {"r", "rb", "r+", "a"}) {
      std::FILE* f = crt::fopen(path, mode);
      EXPECT_EQ(f, nullptr) << mode;
      // Closed if it was opened against expectation, so that one failure does not leak a stream
      // into the next turns of the loop.
      if (f) crt::fclose(f);
    }
  }
  ::close(writer);
}

// The read-only attribute holds for every user, the super-user included.
TEST_F(FilesTest, ReadOnlyFilesRefuseDeleteAndOverwrite) {
  Spill(driveC() / "Work" / "src.scr", "new");
  Spill(driveC() / "Work" / "old.scr", "old");
  ASSERT_TRUE(SetFileAttributesA("C:\\Work\\old.scr", FILE_ATTRIBUTE_READONLY));
  EXPECT_FALSE(CopyFileA("C:\\Work\\src.scr", "C:\\Work\\old.scr", FALSE));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_FALSE(DeleteFileA("C:\\Work\\old.scr"));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_EQ(CreateFileA("C:\\Work\\old.scr", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_EQ(support::ReadText(driveC() / "Work" / "old.scr"), "old");

  // FILE_ATTRIBUTE_NORMAL takes the read-only mark away; the same copy and delete that failed
  // above now pass, which shows that the mark alone had stopped them.
  ASSERT_TRUE(SetFileAttributesA("C:\\Work\\old.scr", FILE_ATTRIBUTE_NORMAL));
  EXPECT_TRUE(CopyFileA("C:\\Work\\src.scr", "C:\\Work\\old.scr", FALSE));
  EXPECT_EQ(support::ReadText(driveC() / "Work" / "old.scr"), "new");
  EXPECT_TRUE(DeleteFileA("C:\\Work\\old.scr"));
}

// The root is private whoever made it: new, or made open (0755) by an installer before.
TEST_F(FilesTest, TheRootFolderIsPrivateWhoeverMadeIt) {
  for (const bool madeBefore : {false, true}) {
    const fs::path folder = dir() / (madeBefore ? "open-root" : "new-root");
    if (madeBefore) {
      fs::create_directories(folder);
      // The mode is set outright, because the one create_directories gives depends on the
      // process's umask.
      fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
    }
    // The root is read from this variable, and the reset makes the next call of Root() look at it
    // again instead of keeping the fixture's folder.
    setenv("SAVERS_ROOT", folder.c_str(), 1);
    layer::ResetRootForTesting();
    struct stat st {};
    ASSERT_EQ(::stat(layer::Root().c_str(), &st), 0);
    // The mask removes the bits for the file type; what remains must be rwx for the owner and
    // nothing for others.
    EXPECT_EQ(st.st_mode & 0777, 0700u) << (madeBefore ? "made before" : "new");
  }
  // Puts the fixture's own root back, so that whatever runs after the loop does not work in the
  // last trial folder.
  setenv("SAVERS_ROOT", root().c_str(), 1);
  layer::ResetRootForTesting();
}

// A save killed before its rename leaves its temporary file; the next save of the same file
// clears it away, but never one that a live writer still holds.
TEST_F(FilesTest, ASaveRemovesTemporariesLeftByDeadWriters) {
  const fs::path work = driveC() / "Work";
  // A temporary is named after its target: a dot, the target's name, ".~" and an ending. The
  // second file belongs to another target and must be left alone.
  Spill(work / ".Zoikling.dat.~dead01", "half");
  Spill(work / ".Other.dat.~dead02", "not ours");
  // Stays open during the whole second save, so its temporary belongs to a living writer.
  std::FILE* live = crt::fopen("C:\\Work\\Zoikling.dat", "wb");
  ASSERT_NE(live, nullptr);
  const std::set<std::string> before = Names(work);

  std::FILE* f = crt::fopen("C:\\Work\\Zoikling.dat", "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("world", f);
  EXPECT_EQ(crt::fclose(f), 0);
  std::set<std::string> after = Names(work);
  EXPECT_FALSE(after.count(".Zoikling.dat.~dead01"));
  EXPECT_TRUE(after.count(".Other.dat.~dead02"));
  // Before the save there are three names: dead01, dead02 and the live temporary. The save drops
  // dead01 and adds Zoikling.dat, so the count is three again; had the live temporary been swept
  // away too, it would be two.
  EXPECT_EQ(after.size(), before.size());  // the live writer's temporary is still there, plus the file
  // The earlier writer closes last, and its temporary still takes the target's name without
  // trouble.
  EXPECT_EQ(crt::fclose(live), 0);
  EXPECT_EQ(Names(work), (std::set<std::string>{".Other.dat.~dead02", "Zoikling.dat"}));
}

}  // namespace
