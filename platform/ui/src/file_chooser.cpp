/*
 * Builds the file dialog's widgets and keeps them in step with one open folder, held as a Windows
 * path. ShowFolder sets that folder, refills the folder combo and calls Relist, which reads the
 * host directory and fills the list; a new file type or a typed wildcard needs Relist alone.
 * OpenItem and Confirm decide whether a choice moves to another folder, narrows the list or stores
 * a path and accepts the dialog. The path helpers at the top also serve the scripted answers and
 * the flag checks in filedialog.cpp.
 */
#include "file_chooser.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "core/strings.h"
#include "host/app.h"
#include "layer/paths.h"
#include "win/files.h"

namespace layer::ui {

// Goes to the host form and back, so either form of input ends in one spelling; nullopt when the
// path has no host form.
std::optional<std::string> NormalisePath(const std::string& path) {
  auto host = layer::HostPath(path);
  if (!host) return std::nullopt;
  return layer::WindowsPath(*host);
}

// The root keeps its backslash: "C:\x" gives "C:\", "C:\a\b" gives "C:\a", and "C:\" gives itself.
// Text without a backslash comes back unchanged.
std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('\\');
  if (slash == std::string::npos) return path;
  return slash == 2 && path.size() > 1 && path[1] == ':' ? path.substr(0, 3) : path.substr(0, slash);
}

// Only a root such as "C:\" ends in a backslash already, so "C:\" and "x" give "C:\x" without a
// doubled one.
std::string JoinPath(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  return folder.back() == '\\' ? folder + name : folder + "\\" + name;
}

// INVALID_FILE_ATTRIBUTES has every bit set, the directory bit too, so it must be ruled out first.
bool IsFolder(const std::string& windowsPath) {
  const DWORD a = GetFileAttributesA(windowsPath.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

namespace {

using host::detail::FromAnsi;
using host::detail::ToAnsi;

constexpr int kPathRole = Qt::UserRole;  // an item's Windows path
constexpr int kFolderRole = Qt::UserRole + 1;

// The folder and every folder above it, the drive first: "C:\", "C:\WINDOWS", ...
std::vector<std::string> FolderChain(const std::string& folder) {
  // Climbs until three characters ("C:\") are left, then reverses. The folder must be a drive
  // path, so that every step shortens it.
  std::vector<std::string> chain{folder};
  while (chain.back().size() > 3) chain.push_back(FolderOf(chain.back()));
  std::reverse(chain.begin(), chain.end());
  return chain;
}

bool HasWildcard(const std::string& text) { return text.find_first_of("*?") != std::string::npos; }

// A name typed with a folder ("data\x.oru", "C:\x.oru") or without one.
std::optional<std::string> Resolve(const std::string& folder, const std::string& typed) {
  // Looks at the first character, so `typed` must not be empty; Confirm returns earlier in that
  // case.
  const bool absolute = typed.find(':') != std::string::npos || typed.front() == '\\' || typed.front() == '/';
  return NormalisePath(absolute ? typed : JoinPath(folder, typed));
}

}  // namespace

// The signals are connected only after the widgets are filled, so presetting the type does not
// list a folder before one is set; the ShowFolder call at the end makes the first listing.
FileChooser::FileChooser(QWidget* parent, FileDialogMode mode, const QString& title, std::vector<FileFilter> filters,
                         int filterIndex, const std::string& folder, const std::string& name)
    : QDialog(parent), mode_(mode), filters_(std::move(filters)) {
  setWindowTitle(title);
  const bool save = mode == FileDialogMode::Save;
  auto* grid = new QGridLayout(this);

  lookIn_ = new QComboBox(this);
  lookIn_->setObjectName("lookIn");
  auto* lookInLabel = new QLabel(save ? "Save &in:" : "Look &in:", this);
  lookInLabel->setBuddy(lookIn_);
  auto* up = new QToolButton(this);
  up->setObjectName("up");
  up->setIcon(style()->standardIcon(QStyle::SP_FileDialogToParent));
  up->setToolTip("Up One Level");
  grid->addWidget(lookInLabel, 0, 0);
  grid->addWidget(lookIn_, 0, 1);
  grid->addWidget(up, 0, 2);

  list_ = new QListWidget(this);
  list_->setObjectName("files");
  list_->setViewMode(QListView::ListMode);
  list_->setFlow(QListView::TopToBottom);
  list_->setWrapping(true);
  list_->setResizeMode(QListView::Adjust);
  grid->addWidget(list_, 1, 0, 1, 3);

  name_ = new QLineEdit(FromAnsi(name), this);
  name_->setObjectName("fileName");
  auto* nameLabel = new QLabel("File &name:", this);
  nameLabel->setBuddy(name_);
  auto* ok = new QPushButton(save ? "&Save" : mode == FileDialogMode::Open ? "&Open" : "OK", this);
  ok->setObjectName("ok");
  ok->setDefault(true);
  grid->addWidget(nameLabel, 2, 0);
  grid->addWidget(name_, 2, 1);
  grid->addWidget(ok, 2, 2);

  type_ = new QComboBox(this);
  type_->setObjectName("fileType");
  for (const auto& filter : filters_) type_->addItem(FromAnsi(filter.description));
  // With no filters the count is 0 and the upper bound would be -1; the inner max keeps the bounds
  // in order for clamp.
  type_->setCurrentIndex(std::clamp(filterIndex, 0, std::max(0, type_->count() - 1)));
  auto* typeLabel = new QLabel(save ? "Save as &type:" : "Files of &type:", this);
  typeLabel->setBuddy(type_);
  auto* cancel = new QPushButton("Cancel", this);
  cancel->setObjectName("cancel");
  grid->addWidget(typeLabel, 3, 0);
  grid->addWidget(type_, 3, 1);
  grid->addWidget(cancel, 3, 2);
  grid->setColumnStretch(1, 1);
  grid->setRowStretch(1, 1);

  // A folder dialog (a template without the name box) lists folders only.
  if (mode == FileDialogMode::Folder) {
    for (QWidget* w : std::initializer_list<QWidget*>{nameLabel, name_, typeLabel, type_}) w->hide();
  }
  if (filters_.empty()) {
    typeLabel->setEnabled(false);
    type_->setEnabled(false);
  }

  // Uses `activated`, which only a user's choice emits: ShowFolder refills this combo and sets its
  // index, and currentIndexChanged would call it again.
  connect(lookIn_, &QComboBox::activated, this,
          [this](int index) { ShowFolder(lookIn_->itemData(index, kPathRole).toByteArray().toStdString()); });
  // At the root FolderOf returns the root again, so the button merely lists it anew.
  connect(up, &QToolButton::clicked, this, [this] { ShowFolder(FolderOf(folder_)); });
  connect(list_, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) { OpenItem(item); });
  connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
    if (!item->data(kFolderRole).toBool()) name_->setText(item->text());
  });
  // Typed wildcards take precedence in Relist, so they must go before the new type can show.
  connect(type_, &QComboBox::currentIndexChanged, this, [this] {
    typedPatterns_.clear();
    Relist();
  });
  connect(name_, &QLineEdit::returnPressed, this, [this] { Confirm(); });
  connect(ok, &QPushButton::clicked, this, [this] { Confirm(); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

  resize(440, 280);
  ShowFolder(IsFolder(folder) ? folder : "C:\\");
}

// An empty combo has index -1, reported here as 0.
int FileChooser::FilterIndex() const { return std::max(0, type_->currentIndex()); }

void FileChooser::ShowFolder(const std::string& folder) {
  folder_ = folder;
  lookIn_->clear();
  const auto chain = FolderChain(folder);
  for (std::size_t i = 0; i < chain.size(); ++i) {
    // Indented by depth, as Windows shows the folders above the one open.
    lookIn_->addItem(QString(static_cast<int>(2 * i), ' ') + FromAnsi(chain[i]));
    // The label is indented, so the bare path is kept beside it as item data for the `activated`
    // handler.
    lookIn_->setItemData(lookIn_->count() - 1, QByteArray::fromStdString(chain[i]), kPathRole);
  }
  lookIn_->setCurrentIndex(lookIn_->count() - 1);
  Relist();
}

void FileChooser::Relist() {
  list_->clear();
  const auto host = layer::HostPath(folder_);
  if (!host) return;
  // Null lists every file, while a filter whose pattern list is empty lists none.
  const std::vector<std::string>* patterns = nullptr;
  if (!typedPatterns_.empty())
    patterns = &typedPatterns_;
  else if (type_->currentIndex() >= 0 && type_->currentIndex() < static_cast<int>(filters_.size()))
    patterns = &filters_[static_cast<std::size_t>(type_->currentIndex())].patterns;
  std::vector<std::string> folders, files;
  std::error_code ec;
  // The error_code forms do not throw; an unreadable folder gives an empty list, and an error
  // midway keeps the entries read so far.
  for (auto it = std::filesystem::directory_iterator(*host, ec); !ec && it != std::filesystem::directory_iterator();
       it.increment(ec)) {
    const std::string name = it->path().filename().string();
    std::error_code kindError;
    // An entry whose kind cannot be read counts as a file.
    if (it->is_directory(kindError)) {
      folders.push_back(name);
    } else if (mode_ != FileDialogMode::Folder &&
               (!patterns || std::any_of(patterns->begin(), patterns->end(),
                                         [&](const std::string& p) { return layer::WildcardMatch(p, name); }))) {
      files.push_back(name);
    }
  }
  const auto byName = [](const std::string& a, const std::string& b) {
    return layer::LowerAscii(a) < layer::LowerAscii(b);
  };
  std::sort(folders.begin(), folders.end(), byName);
  std::sort(files.begin(), files.end(), byName);
  const auto add = [this](const std::string& name, bool isFolder) {
    auto* item = new QListWidgetItem(style()->standardIcon(isFolder ? QStyle::SP_DirIcon : QStyle::SP_FileIcon),
                                     FromAnsi(name), list_);
    item->setData(kPathRole, QByteArray::fromStdString(JoinPath(folder_, name)));
    item->setData(kFolderRole, isFolder);
  };
  for (const auto& name : folders) add(name, true);
  for (const auto& name : files) add(name, false);
}

void FileChooser::OpenItem(QListWidgetItem* item) {
  // Copied out first, because ShowFolder clears the list and thereby deletes `item`.
  const std::string path = item->data(kPathRole).toByteArray().toStdString();
  if (item->data(kFolderRole).toBool()) {
    ShowFolder(path);
  } else {
    name_->setText(item->text());
    Confirm();
  }
}

void FileChooser::Confirm() {
  if (mode_ == FileDialogMode::Folder) {
    // The result is the folder being shown, not one merely selected in the list.
    chosen_ = folder_;
    accept();
    return;
  }
  const std::string typed = ToAnsi(name_->text().trimmed());
  if (typed.empty()) {
    // Open with a folder selected opens the folder.
    if (QListWidgetItem* item = list_->currentItem(); item && item->data(kFolderRole).toBool()) OpenItem(item);
    return;
  }
  // A wildcard such as "*.txt" filters the list and leaves the dialog open.
  if (HasWildcard(typed)) {
    typedPatterns_ = {typed};
    Relist();
    return;
  }
  const auto path = Resolve(folder_, typed);
  if (!path) return;
  if (IsFolder(*path)) {
    name_->clear();
    ShowFolder(*path);
    return;
  }
  // The file need not exist: RunFileDialog's caller flags are tested by Check after the dialog has
  // closed.
  chosen_ = *path;
  accept();
}

}  // namespace layer::ui
