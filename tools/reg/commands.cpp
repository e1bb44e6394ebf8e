/*
 * Carries out the query, add, delete, export and import operations of a command-line registry
 * tool. RunCommand picks the operation by name, turns the remaining arguments into Options and
 * returns the operation's exit status: 0, or 1 after a message on stderr. Each operation checks
 * its options and key path before it touches the registry. Query and export read whole trees
 * through visitors that build text key by key. Import parses the file, checks all sections and
 * then applies them in one transaction, a path that ImportText shares for text already in memory.
 */
#include "commands.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "layer/registry_transaction.h"
#include "layer/registry_tree.h"
#include "layer/whole_file.h"
#include "regfile.h"
#include "valuetext.h"
#include "win/registry.h"

namespace reg {
namespace {

// This is 64 MiB, or 67,108,864 bytes, and is handed to the file reader as its limit. Import
// reports EFBIG from reading as a file that is too large.
constexpr std::size_t kMaxImportSize = 64u << 20;
// Longest key name and value name the registry takes, in characters.
constexpr std::size_t kMaxKeyNameLength = 255;
constexpr std::size_t kMaxValueNameLength = 16383;
constexpr const char* kNotFound = "The system was unable to find the specified registry key or value.";

// Returns the exit status, so an operation can report an error and end in one return statement.
int Failure(const std::string& reason) {
  std::fprintf(stderr, "ERROR: %s\n", reason.c_str());
  return 1;
}

int Success() {
  std::puts("The operation completed successfully.");
  return 0;
}

// The cast is needed because the error constants are compared as DWORD while the calls return a
// signed LONG. A code without a text of its own keeps its number: 234 gives "Registry error 234."
std::string ErrorText(LONG rc) {
  switch (static_cast<DWORD>(rc)) {
    case ERROR_FILE_NOT_FOUND: return kNotFound;
    case ERROR_ACCESS_DENIED: return "Access is denied.";
    case ERROR_INVALID_PARAMETER: return "The parameter is incorrect.";
    case ERROR_KEY_DELETED: return "The key was deleted while it was in use.";
    case ERROR_REGISTRY_CORRUPT: return "The registry database is damaged.";
    case ERROR_REGISTRY_IO_FAILED: return "The registry could not be read or written.";
    default: return "Registry error " + std::to_string(rc) + ".";
  }
}

// Folds the letters A to Z and nothing else, whatever the locale. Other bytes, such as those of
// accented letters, must match exactly.
bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// ---- key paths ----

struct KeyPath {
  // One of the predefined root handles, which are neither opened nor closed here.
  HKEY root = nullptr;
  std::string rootName;
  std::string subkey;  // empty for the root itself

  // Uses the root's long name even if the user typed the short one, and adds no backslash after a
  // bare root.
  std::string Full() const { return subkey.empty() ? rootName : rootName + "\\" + subkey; }
  KeyPath Child(const std::string& name) const {
    return KeyPath{root, rootName, subkey.empty() ? name : subkey + "\\" + name};
  }
};

std::optional<KeyPath> ParseKeyPath(std::string_view text) {
  struct RootName {
    const char* shortName;
    const char* fullName;
    HKEY key;
  };
  const RootName roots[] = {{"HKCU", "HKEY_CURRENT_USER", HKEY_CURRENT_USER},
                            {"HKLM", "HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},
                            {"HKCR", "HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT}};
  std::size_t cut = text.find('\\');
  std::string_view first = text.substr(0, cut);
  std::string_view rest = cut == std::string_view::npos ? std::string_view() : text.substr(cut + 1);
  while (!rest.empty() && rest.back() == '\\') rest.remove_suffix(1);
  for (const RootName& r : roots) {
    if (EqualsNoCase(first, r.shortName) || EqualsNoCase(first, r.fullName)) {
      return KeyPath{r.key, r.fullName, std::string(rest)};
    }
  }
  return std::nullopt;
}

// An open key, closed when it goes.
class Key {
 public:
  // The handle starts as null, so an object whose open failed closes nothing. Use each object for
  // one successful open, since a second would overwrite the first handle without closing it.
  Key() = default;
  ~Key() {
    if (handle_) RegCloseKey(handle_);
  }
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;

  LONG Open(const KeyPath& path) { return RegOpenKeyExA(path.root, path.subkey.c_str(), 0, KEY_READ, &handle_); }
  LONG OpenChild(HKEY parent, const std::string& name) {
    return RegOpenKeyExA(parent, name.c_str(), 0, KEY_READ, &handle_);
  }
  // Opens the key if it exists, otherwise creates it along with any missing parents.
  LONG Create(const KeyPath& path) {
    return RegCreateKeyExA(path.root, path.subkey.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                           &handle_, nullptr);
  }
  HKEY get() const { return handle_; }

 private:
  HKEY handle_ = nullptr;
};

// ---- reading keys ----

LONG ReadValues(HKEY key, std::vector<FileValue>* values) {
  // The limits are captured by reference, so calling measure again after a concurrent write
  // refreshes them in place.
  DWORD count = 0, maxName = 0, maxData = 0;
  auto measure = [&] {
    return RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count, &maxName, &maxData,
                            nullptr, nullptr);
  };
  if (LONG rc = measure(); rc != ERROR_SUCCESS) return rc;
  values->reserve(count);
  // One buffer of the largest size for all values; each value takes only its own bytes.
  std::string name(maxName + 1, '\0');
  // The extra byte keeps the buffer from being empty when no value has data. The extra character
  // in name is for the terminating null, which the reported maximum leaves out.
  std::vector<BYTE> data(maxData + 1);
  for (DWORD index = 0;;) {
    // Both sizes are reset for every call, because the call replaces the buffer sizes with the
    // lengths it actually returned.
    DWORD nameSize = static_cast<DWORD>(name.size());
    DWORD dataSize = static_cast<DWORD>(data.size());
    DWORD type = 0;
    LONG rc = RegEnumValueA(key, index, name.data(), &nameSize, nullptr, &type, data.data(), &dataSize);
    if (rc == ERROR_NO_MORE_ITEMS) return ERROR_SUCCESS;
    if (rc == static_cast<LONG>(ERROR_MORE_DATA)) {  // written to meanwhile: measure again
      if (rc = measure(); rc != ERROR_SUCCESS) return rc;
      name.assign(maxName + 1, '\0');
      data.assign(maxData + 1, 0);
      // The index has not advanced, so the value that did not fit is read again with the larger
      // buffers instead of being skipped.
      continue;
    }
    if (rc != ERROR_SUCCESS) return rc;
    values->push_back(
        FileValue{name.substr(0, nameSize), false, type, std::vector<BYTE>(data.begin(), data.begin() + dataSize)});
    ++index;
  }
}

LONG ReadSubkeys(HKEY key, std::vector<std::string>* names) {
  // Room for the longest key name, 255 characters, and its terminating null.
  char name[256];
  for (DWORD index = 0;; ++index) {
    DWORD size = sizeof name;
    LONG rc = RegEnumKeyExA(key, index, name, &size, nullptr, nullptr, nullptr, nullptr);
    if (rc == ERROR_NO_MORE_ITEMS) return ERROR_SUCCESS;
    if (rc != ERROR_SUCCESS) return rc;
    names->emplace_back(name, size);
  }
}

// The default value has an empty name in the registry and is shown as (Default).
std::string ValueLine(const FileValue& value) {
  return "    " + (value.name.empty() ? std::string("(Default)") : value.name) + "    " + TypeName(value.type) +
         "    " + DataText(value) + "\n";
}

// The keys of a tree as `query /s` lists them: each key's path, then its value lines (only
// the value asked for with /v).
class QueryTree : public layer::RegistryTreeVisitor {
 public:
  using Visit = std::function<void(const std::string&, std::string_view)>;
  // valueName is kept by reference, so the caller's optional must outlive this object. The path
  // and the callback are stored here.
  QueryTree(const KeyPath& top, const std::optional<std::string>& valueName, Visit visit)
      : top_(top.Full()), valueName_(valueName), visit_(std::move(visit)) {}

  bool OnKey(std::string_view path) override {
    // Nothing announces the end of a key, so the start of the next one is what hands on the lines
    // collected so far.
    Finish();
    key_ = top_;
    if (!path.empty()) {
      key_ += '\\';
      key_ += path;
    }
    open_ = true;
    return true;
  }
  bool OnValue(const layer::RegistryValueView& view) override {
    // Returning true skips this value but lets the walk go on.
    if (valueName_ && !EqualsNoCase(view.name, *valueName_)) return true;
    lines_ += ValueLine(FileValue{std::string(view.name), false, view.type, {view.data.begin(), view.data.end()}});
    return true;
  }
  // Hands on the last key.
  void Finish() {
    // The flag makes a call before the first key, or a second one at the end, do nothing. Query
    // has to call this after the walk, because no further key follows the last one.
    if (open_) visit_(key_, lines_);
    open_ = false;
    lines_.clear();
  }

 private:
  std::string top_;
  const std::optional<std::string>& valueName_;
  Visit visit_;
  std::string key_, lines_;
  bool open_ = false;
};

// ---- options ----

struct Options {
  // These are views into the argument list, which must stay alive as long as the options are used.
  std::vector<std::string_view> positional;
  std::optional<std::string> valueName;  // /v NAME, or "" for /ve
  bool allValues = false;                // /va
  bool recurse = false;                  // /s in query
  bool force = false;                    // /f, /y
  std::optional<std::string> type, data, separator;
};

// `takesSeparator`: /s is the separator of reg add, the recursion switch of reg query. An
// argument that is no known switch is positional, so host paths such as /tmp/x.reg work.
std::optional<Options> ParseOptions(std::span<const std::string_view> args, bool takesSeparator) {
  Options o;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string_view arg = args[i];
    // A lone slash or dash, or an argument without either prefix, gets an empty name. That matches
    // no switch, so the argument ends up as positional.
    std::string_view name = arg.size() >= 2 && (arg[0] == '/' || arg[0] == '-') ? arg.substr(1) : "";
    // Takes the following argument whatever it looks like, so /d /f sets the data to "/f" and does
    // not turn on force. With nothing left it gives nullopt, which the switches below treat as a
    // syntax error.
    auto next = [&]() -> std::optional<std::string> {
      if (i + 1 >= args.size()) return std::nullopt;
      return std::string(args[++i]);
    };
    if (EqualsNoCase(name, "v")) {
      // A second /v, or /v together with /ve, is refused, since both fill the same field. A
      // repeated /t or /d simply replaces the earlier one.
      if (o.valueName || !(o.valueName = next())) return std::nullopt;
    } else if (EqualsNoCase(name, "ve")) {
      if (o.valueName) return std::nullopt;
      o.valueName = "";
    } else if (EqualsNoCase(name, "va")) {
      o.allValues = true;
    } else if (EqualsNoCase(name, "s") && takesSeparator) {
      if (!(o.separator = next())) return std::nullopt;
    } else if (EqualsNoCase(name, "s")) {
      o.recurse = true;
    } else if (EqualsNoCase(name, "t")) {
      if (!(o.type = next())) return std::nullopt;
    } else if (EqualsNoCase(name, "d")) {
      if (!(o.data = next())) return std::nullopt;
    } else if (EqualsNoCase(name, "f") || EqualsNoCase(name, "y")) {
      o.force = true;
    } else {
      o.positional.push_back(arg);
    }
  }
  return o;
}

// ---- query ----

int Query(const Options& o) {
  if (o.positional.size() != 1 || o.allValues || o.type || o.data) return Failure("Invalid syntax.");
  auto path = ParseKeyPath(o.positional[0]);
  if (!path) return Failure("Invalid key name.");

  std::string out;
  int matches = 0;
  auto visit = [&](const std::string& at, std::string_view lines) {
    // With /v, a key without a matching value is left out. Without /v, a key that has no values at
    // all is still listed by its path.
    if (o.valueName && lines.empty()) return;
    ++matches;
    out += "\n";
    out += at;
    out += "\n";
    out += lines;
  };

  LONG rc = ERROR_SUCCESS;
  // Both branches collect their text in out and print it after the error checks, so a failure part
  // way through leaves no partial listing on standard output.
  if (o.recurse) {
    QueryTree tree(*path, o.valueName, visit);
    rc = layer::WalkRegistryTree(path->root, path->subkey.c_str(), tree);
    tree.Finish();
  } else {
    std::vector<FileValue> values;
    std::vector<std::string> subkeys;
    // One state of the registry for all the steps, which then need no transaction each.
    rc = layer::ReadRegistrySnapshot([&] {
      Key key;
      LONG read = key.Open(*path);
      if (read == ERROR_SUCCESS) read = ReadValues(key.get(), &values);
      // Subkeys are read only for a plain listing, as a search for one value does not show them.
      if (read == ERROR_SUCCESS && !o.valueName) read = ReadSubkeys(key.get(), &subkeys);
      return read;
    });
    if (rc == ERROR_SUCCESS) {
      std::string lines;
      for (const FileValue& value : values) {
        if (!o.valueName || EqualsNoCase(value.name, *o.valueName)) lines += ValueLine(value);
      }
      visit(path->Full(), lines);
      if (!subkeys.empty()) out += "\n";
      for (const std::string& name : subkeys) out += path->Child(name).Full() + "\n";
    }
  }
  if (rc != ERROR_SUCCESS) return Failure(ErrorText(rc));
  if (o.valueName && matches == 0) return Failure(kNotFound);
  std::fputs(out.c_str(), stdout);
  std::fputs("\n", stdout);
  return 0;
}

// ---- add ----

int Add(const Options& o) {
  if (o.positional.size() != 1 || o.allValues || o.recurse) return Failure("Invalid syntax.");
  auto path = ParseKeyPath(o.positional[0]);
  if (!path) return Failure("Invalid key name.");
  DWORD type = REG_SZ;
  if (o.type) {
    auto parsed = ParseTypeName(*o.type);
    if (!parsed) return Failure("Invalid type: " + *o.type + ".");
    type = *parsed;
  }
  // Stays empty when neither /v nor /ve is given, in which case the key alone is created. An empty
  // string as data is a different case and does write a value.
  std::optional<std::vector<BYTE>> data;
  if (o.valueName) {
    // The default separator is two characters, a backslash and a zero, not a null byte.
    data = EncodeData(type, o.data.value_or(""), o.separator.value_or("\\0"));
    if (!data) return Failure("Invalid data for " + TypeName(type) + ": " + o.data.value_or("") + ".");
  } else if (o.type || o.data) {
    return Failure("Invalid syntax.");
  }
  Key key;
  // Type and data have been checked by now, so a mistake in them does not leave a new, empty key
  // behind.
  if (LONG rc = key.Create(*path); rc != ERROR_SUCCESS) return Failure(ErrorText(rc));
  if (data) {
    // An existing value is replaced without a question, whether or not /f was given.
    LONG rc = RegSetValueExA(key.get(), o.valueName->c_str(), 0, type, data->data(), static_cast<DWORD>(data->size()));
    if (rc != ERROR_SUCCESS) return Failure(ErrorText(rc));
  }
  return Success();
}

// ---- delete ----

int Delete(const Options& o) {
  if (o.positional.size() != 1 || o.recurse || o.type || o.data || (o.allValues && o.valueName)) {
    return Failure("Invalid syntax.");
  }
  auto path = ParseKeyPath(o.positional[0]);
  if (!path) return Failure("Invalid key name.");
  LONG rc = ERROR_SUCCESS;
  if (o.valueName || o.allValues) {
    Key opened;
    rc = opened.Open(*path);
    if (rc == ERROR_SUCCESS && o.valueName) rc = RegDeleteValueA(opened.get(), o.valueName->c_str());
    if (rc == ERROR_SUCCESS && o.allValues) {
      // The names are collected before anything is deleted, because each deletion would shift the
      // indices of an enumeration in progress. The loop stops at the first failure, and values
      // already deleted stay deleted.
      std::vector<FileValue> values;
      rc = ReadValues(opened.get(), &values);
      for (std::size_t i = 0; rc == ERROR_SUCCESS && i < values.size(); ++i) {
        rc = RegDeleteValueA(opened.get(), values[i].name.c_str());
      }
    }
  } else {
    // Without /v, /ve or /va the key itself goes with everything below it, so a bare root is
    // refused here. Deleting values directly under a root is allowed.
    if (path->subkey.empty()) return Failure("Invalid key name.");
    rc = RegDeleteTreeA(path->root, path->subkey.c_str());
  }
  if (rc != ERROR_SUCCESS) return Failure(ErrorText(rc));
  return Success();
}

// ---- export and import ----

std::string SystemErrorText(int error) {
  std::string text = std::strerror(error);
  // The text is placed after a colon, so "Permission denied" becomes "permission denied".
  if (!text.empty()) text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
  return text;
}

// Windows' reg asks before it overwrites a file; without someone at a terminal to answer, the
// file is left alone.
bool MayOverwrite(const std::string& file) {
  if (!::isatty(STDIN_FILENO)) return false;
  std::fprintf(stderr, "File %s already exists. Overwrite it (Yes/No)? ", file.c_str());
  std::fflush(stderr);
  char answer[16] = {};
  // End of input counts as no, and so does any answer that does not begin with y or Y.
  if (!std::fgets(answer, sizeof answer, stdin)) return false;
  return answer[0] == 'y' || answer[0] == 'Y';
}

// The text of a tree as `export` writes it, handed to the file a piece at a time so that
// a large tree never stands in memory whole.
class ExportTree : public layer::RegistryTreeVisitor {
 public:
  ExportTree(std::string top, layer::WholeFileWriter* file) : top_(std::move(top)), file_(file) {
    // The extra quarter leaves room for the entry that carries the text past the piece size before
    // Flush writes it out.
    text_.reserve(kPieceSize + kPieceSize / 4);
    text_ = kFileHeader;
  }

  bool OnKey(std::string_view path) override {
    if (open_) text_ += '\n';  // the blank line that ends the previous section
    // The path above this key was checked with its parent: only the key's own name is new.
    const std::string_view name = path.empty() ? std::string_view(top_) : path.substr(path.rfind('\\') + 1);
    // A line break would split the bracketed line in the file. For the path A\B only B is tested,
    // and for a path without a backslash rfind gives npos, which plus 1 wraps to 0 and selects the
    // whole name.
    if (std::any_of(name.begin(), name.end(), [](char c) { return c == '\r' || c == '\n'; })) return Stop(0);
    text_ += '[';
    text_ += top_;
    if (!path.empty()) {
      text_ += '\\';
      text_ += path;
    }
    text_ += "]\n";
    open_ = true;
    return Flush();
  }
  bool OnValue(const layer::RegistryValueView& value) override {
    if (!AppendValue(value.name, false, value.type, value.data, &text_)) return Stop(0);
    return Flush();
  }
  // Writes what is left; false when the file could not take it.
  bool Finish() {
    if (open_) text_ += '\n';
    open_ = false;
    // If the write fails without setting errno, EIO stands in, because Stop takes 0 to mean a name
    // that cannot be written.
    return file_->Write(text_) || Stop(errno != 0 ? errno : EIO);
  }
  // Why the walk was ended: a name the format cannot carry, or errno's reason from writing.
  bool unrepresentable() const { return unrepresentable_; }
  int writeError() const { return writeError_; }

 private:
  static constexpr std::size_t kPieceSize = 1u << 20;

  // Records one of the two reasons, with 0 standing for an unrepresentable name, and returns false
  // so that the visitor method ends the walk.
  bool Stop(int writeError) {
    writeError_ = writeError;
    unrepresentable_ = writeError == 0;
    return false;
  }
  bool Flush() {
    // Text builds up to at least 1 MiB before it is written. Whatever is left below that size is
    // written by Finish.
    if (text_.size() < kPieceSize) return true;
    if (!file_->Write(text_)) return Stop(errno != 0 ? errno : EIO);
    text_.clear();
    return true;
  }

  std::string top_;
  layer::WholeFileWriter* file_;
  std::string text_;
  bool open_ = false;
  bool unrepresentable_ = false;
  int writeError_ = 0;
};

int Export(const Options& o) {
  if (o.positional.size() != 2 || o.valueName || o.allValues || o.recurse || o.type || o.data) {
    return Failure("Invalid syntax.");
  }
  auto path = ParseKeyPath(o.positional[0]);
  if (!path) return Failure("Invalid key name.");
  const std::string file(o.positional[1]);
  // A missing key is reported before anything is asked about the file.
  Key key;
  if (LONG rc = key.Open(*path); rc != ERROR_SUCCESS) return Failure(ErrorText(rc));
  layer::WholeFileWriter writer;
  // The first attempt refuses an existing file unless /f or /y was given. Only after a yes at the
  // prompt is it opened again with permission to replace.
  if (!writer.Open(file, !o.force)) {
    if (errno != EEXIST) return Failure("Cannot write " + file + ": " + SystemErrorText(errno) + ".");
    if (!MayOverwrite(file)) return Failure("The file " + file + " already exists; add /y to overwrite it.");
    if (!writer.Open(file, false)) return Failure("Cannot write " + file + ": " + SystemErrorText(errno) + ".");
  }
  ExportTree tree(path->Full(), &writer);
  // The walk starts at the opened key itself, so the paths the visitor receives are relative to it
  // and top_ supplies the part in front.
  LONG rc = layer::WalkRegistryTree(key.get(), nullptr, tree);
  // Tested before rc, so that a walk ended by the visitor is reported with its own reason and not
  // as a registry error.
  if (tree.unrepresentable()) return Failure("A key or value name holds a line break and cannot be exported.");
  if (rc != ERROR_SUCCESS) return Failure(ErrorText(rc));
  if (tree.writeError() == 0) tree.Finish();
  // Commit is reached only when every piece has been written. A failed commit takes its reason
  // from errno.
  const int error = tree.writeError() != 0 ? tree.writeError() : writer.Commit() ? 0 : errno;
  if (error != 0) return Failure("Cannot write " + file + ": " + SystemErrorText(error) + ".");
  return Success();
}

// The reason a section cannot be applied, found before anything is written; empty when it
// can.
std::string CheckSection(const FileSection& section, std::optional<KeyPath>* path) {
  *path = ParseKeyPath(section.key);
  if (!*path) return "invalid key name " + section.key + ".";
  // A section that deletes a bare root would empty the whole hive, so it is refused before
  // anything is applied.
  if (section.remove && (*path)->subkey.empty()) return "a root key cannot be deleted: " + section.key + ".";
  // Checks the path one name at a time. In A\\B the text after the first backslash starts with
  // another one, which gives an empty name and rejects the section.
  std::string_view rest = (*path)->subkey;
  while (!rest.empty()) {
    std::size_t cut = rest.find('\\');
    std::string_view name = rest.substr(0, cut);
    if (name.empty()) return "an empty key name in " + section.key + ".";
    if (name.size() > kMaxKeyNameLength) return "a key name longer than 255 characters in " + section.key + ".";
    if (cut == std::string_view::npos) break;
    rest.remove_prefix(cut + 1);
  }
  for (const FileValue& value : section.values) {
    if (value.name.size() > kMaxValueNameLength) return "a value name longer than 16383 characters.";
  }
  return {};
}

LONG ApplySection(const FileSection& section, const KeyPath& path) {
  if (section.remove) {
    LONG rc = RegDeleteTreeA(path.root, path.subkey.c_str());
    // Deleting a key that is already absent counts as done, so importing the same file twice
    // works.
    return rc == static_cast<LONG>(ERROR_FILE_NOT_FOUND) ? ERROR_SUCCESS : rc;
  }
  Key key;
  // The key is created even if the section lists no values, so a bare section is enough to add a
  // key.
  if (LONG rc = key.Create(path); rc != ERROR_SUCCESS) return rc;
  for (const FileValue& value : section.values) {
    LONG rc = value.remove ? RegDeleteValueA(key.get(), value.name.c_str())
                           : RegSetValueExA(key.get(), value.name.c_str(), 0, value.type, value.data.data(),
                                            static_cast<DWORD>(value.data.size()));
    // A missing value is accepted only when the line asked for its removal. Any other failure ends
    // the section, and with it the transaction.
    if (rc != ERROR_SUCCESS && !(value.remove && rc == static_cast<LONG>(ERROR_FILE_NOT_FOUND))) return rc;
  }
  return ERROR_SUCCESS;
}

// The lines of a file read in pieces: only the piece at hand is held, however large the
// file.
class FileLines : public LineSource {
 public:
  bool Open(const std::string& file) {
    buffer_.resize(kPieceSize);
    return reader_.Open(file, kMaxImportSize);
  }

  // The line returned points into the buffer and holds only until the next call, when Fill may
  // move or reallocate the contents. The line feed is not part of it.
  bool Next(std::string_view* line) override {
    while (true) {
      // The search resumes at scanned_, not at the start of the line, so a long line that needs
      // several reads is not searched again from its beginning.
      if (const void* found = std::memchr(buffer_.data() + scanned_, '\n', filled_ - scanned_)) {
        const std::size_t end = static_cast<std::size_t>(static_cast<const char*>(found) - buffer_.data());
        *line = std::string_view(buffer_.data() + start_, end - start_);
        start_ = scanned_ = end + 1;
        return true;
      }
      scanned_ = filled_;
      if (atEnd_) {
        // At the end, leftover bytes are a last line without a line feed. A file that ends with a
        // line feed yields no extra empty line.
        if (start_ == filled_) return false;
        *line = std::string_view(buffer_.data() + start_, filled_ - start_);
        start_ = filled_;
        return true;
      }
      if (!Fill()) return false;
    }
  }
  // Counts from the last refill, so lines handed out since then are still included and the result
  // is an upper bound. The comparison keeps the unsigned subtraction from wrapping.
  std::size_t Remaining() const override { return reader_.size() > given_ ? reader_.size() - given_ : 0; }
  // errno's reason when reading failed, else 0.
  int error() const { return error_; }

 private:
  static constexpr std::size_t kPieceSize = 1u << 20;

  // Moves the line begun to the front and reads more after it; a line longer than the
  // buffer makes it grow.
  bool Fill() {
    // start_ is added before it is reset below, which keeps given_ equal to the file offset of the
    // buffer's first byte.
    given_ += start_;
    std::memmove(buffer_.data(), buffer_.data() + start_, filled_ - start_);
    filled_ -= start_;
    scanned_ -= start_;
    start_ = 0;
    // After the move, a full buffer holds a single unfinished line. Without growing, the read
    // would get an empty span, and its zero result would be mistaken for the end of the file.
    if (filled_ == buffer_.size()) buffer_.resize(buffer_.size() * 2);
    const std::ptrdiff_t n = reader_.Read(std::span<char>(buffer_.data() + filled_, buffer_.size() - filled_));
    if (n < 0) {
      // Saved at once, since a later call could change errno before Import asks for the reason.
      error_ = errno;
      return false;
    }
    atEnd_ = n == 0;
    filled_ += static_cast<std::size_t>(n);
    return true;
  }

  layer::FileReader reader_;
  std::vector<char> buffer_;
  std::size_t start_ = 0;    // where the next line begins
  std::size_t scanned_ = 0;  // searched for a line feed up to here
  std::size_t filled_ = 0;
  std::size_t given_ = 0;  // bytes of the file moved out of the buffer before it
  bool atEnd_ = false;
  int error_ = 0;
};

int Import(const Options& o) {
  if (o.positional.size() != 1 || o.valueName || o.allValues || o.recurse || o.type || o.data) {
    return Failure("Invalid syntax.");
  }
  const std::string file(o.positional[0]);
  auto readFailure = [&](int error) {
    if (error == EFBIG) return Failure(file + " is too large for a registry file.");
    return Failure("Cannot read " + file + ": " + SystemErrorText(error) + ".");
  };
  FileLines lines;
  if (!lines.Open(file)) return readFailure(errno);
  ParseResult parsed = ParseRegLines(lines);
  // Next also returns false when reading fails, so the parser sees a shortened file as a complete
  // one. This check has to come before the result is used.
  if (lines.error() != 0) return readFailure(lines.error());
  std::string error;
  if (!ImportParsed(std::move(parsed), &error)) return Failure(file + ": " + error);
  return Success();
}

}  // namespace

bool ImportText(std::string_view text, std::string* error) { return ImportParsed(ParseRegFile(text), error); }

// The whole text is read and every section checked before anything is written; then all of
// it is applied in one transaction, so a failure (or the process dying) part way through
// leaves the registry as it was.
bool ImportParsed(ParseResult parsed, std::string* error) {
  if (!parsed.error.empty()) {
    *error = parsed.error;
    return false;
  }
  // Holds one path per section in the same order, so index i refers to both lists when the
  // sections are applied.
  std::vector<KeyPath> paths;
  paths.reserve(parsed.sections.size());
  for (const FileSection& section : parsed.sections) {
    std::optional<KeyPath> path;
    if (std::string reason = CheckSection(section, &path); !reason.empty()) {
      *error = reason;
      return false;
    }
    paths.push_back(*path);
  }
  // Names the section being applied when an error occurs. It equals the number of sections once
  // all are done, so a failure after that point is reported without a key.
  std::size_t failedAt = 0;
  LONG rc = layer::RunRegistryTransaction([&]() -> LONG {
    for (std::size_t i = 0; i < parsed.sections.size(); ++i) {
      failedAt = i;
      if (LONG applied = ApplySection(parsed.sections[i], paths[i]); applied != ERROR_SUCCESS) return applied;
    }
    failedAt = parsed.sections.size();
    return ERROR_SUCCESS;
  });
  if (rc != ERROR_SUCCESS) {
    *error = (failedAt < paths.size() ? paths[failedAt].Full() + ": " : std::string()) + ErrorText(rc) +
             " Nothing was imported.";
    return false;
  }
  return true;
}

// args begins with the operation's name and must not be empty, because args[0] is read without a
// check.
int RunCommand(std::span<const std::string_view> args) {
  struct Command {
    const char* name;
    int (*run)(const Options&);
    bool takesSeparator;
  };
  static const Command commands[] = {
      {"query", Query, false},   {"add", Add, true},        {"delete", Delete, false},
      {"export", Export, false}, {"import", Import, false},
  };
  for (const Command& command : commands) {
    if (!EqualsNoCase(args[0], command.name)) continue;
    // The flag is set for add alone, where /s takes a separator. For the others /s means
    // recursion, which the operations without it reject as invalid syntax.
    auto options = ParseOptions(args.subspan(1), command.takesSeparator);
    if (!options) return Failure("Invalid syntax.");
    return command.run(*options);
  }
  return Failure("Invalid operation " + std::string(args[0]) + ". Type \"reg /?\" for usage.");
}

}  // namespace reg
