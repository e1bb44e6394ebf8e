#pragma once
// The open, save and folder dialog, laid out as Windows lays out its own: the folder ("Look
// in:") with the folders above it, a list of the folder's folders and of its files of the
// chosen type, the file name and "Files of type:". Every path it shows or returns is a Windows
// path; the filter list shows each description as the program wrote it.

#include <QDialog>
#include <optional>
#include <string>
#include <vector>

class QComboBox;
class QLineEdit;
class QListWidget;
class QListWidgetItem;

namespace layer::ui {

enum class FileDialogMode { Open, Save, Folder };

struct FileFilter {
  std::string description;
  std::vector<std::string> patterns;  // Windows wildcards, "*.ORU"
};

// Windows paths, as the dialog and the scripted answers handle them: the Windows form of a path
// a user or a script named (host or Windows form, any case), the folder of a path ("C:\" for
// "C:\x"), a name inside a folder.
std::optional<std::string> NormalisePath(const std::string& path);
std::string FolderOf(const std::string& path);
std::string JoinPath(const std::string& folder, const std::string& name);
bool IsFolder(const std::string& windowsPath);

class FileChooser : public QDialog {
 public:
  // `folder` is the Windows path to start in, `name` the file name to preset.
  FileChooser(QWidget* parent, FileDialogMode mode, const QString& title, std::vector<FileFilter> filters,
              int filterIndex, const std::string& folder, const std::string& name);

  // Once accepted: the chosen Windows path (for a folder dialog, the folder shown), and the
  // filter chosen (0-based).
  const std::string& Chosen() const { return chosen_; }
  int FilterIndex() const;

 private:
  void ShowFolder(const std::string& folder);
  void Relist();
  void OpenItem(QListWidgetItem* item);
  void Confirm();

  FileDialogMode mode_;
  std::vector<FileFilter> filters_;
  std::vector<std::string> typedPatterns_;  // a wildcard typed into the name box, until the type changes
  std::string folder_;
  std::string chosen_;
  QComboBox* lookIn_ = nullptr;
  QListWidget* list_ = nullptr;
  QLineEdit* name_ = nullptr;
  QComboBox* type_ = nullptr;
};

}  // namespace layer::ui
