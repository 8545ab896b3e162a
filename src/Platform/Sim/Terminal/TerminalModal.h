#pragma once

// One modal the terminal shows on top of the desktop: an alert of the application, a system
// prompt, or the application's open panel. It holds its content and the response that ends it;
// the person's keys work its controls. It stays where it was made (its controls point back to
// it). Main thread.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/FileSystem.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/HostingView.h"
#include "Platform/UI/KeyMap.h"

namespace palewick {

class TerminalModal {
 public:
  TerminalModal() = default;
  TerminalModal(const TerminalModal&) = delete;
  TerminalModal& operator=(const TerminalModal&) = delete;

  // An alert's layout: the message, the informative text, the buttons in a row (the first the
  // default one); each button ends the modal with its response from alertFirstButtonReturn.
  // Escape ends it with the "Cancel" button's response, or the only button's; else
  // `cancelResponse`.
  void dialog(const std::string& message, const std::string& informative,
              const std::vector<std::string>& buttons);
  // The open panel: its message, a field holding the path (starting at the panel's folder),
  // "Cancel" and the panel's prompt, which ends the modal with ok when `files` holds an item
  // there that the panel can choose (`chosen()`).
  void openPanel(const ui::OpenPanel& panel, const FileSystem& files);

  ui::HostingView* view() const { return view_.get(); }
  Size contentSize() const { return contentSize_; }
  const std::string& title() const { return title_; }
  // The response that ended the modal; none while it runs.
  const std::optional<ui::ModalResponse>& result() const { return result_; }
  ui::ModalResponse cancelResponse() const { return cancelResponse_; }
  void setCancelResponse(ui::ModalResponse response) { cancelResponse_ = response; }
  void cancel() { result_ = cancelResponse_; }
  // The open panel's path.
  std::filesystem::path chosen() const { return *path_; }

  // One key; false when nothing took it.
  bool handle(const ui::KeyAction& key);

 private:
  void prepare();

  std::unique_ptr<ui::HostingView> view_;
  Size contentSize_;
  std::string title_;
  std::optional<ui::ModalResponse> result_;
  ui::ModalResponse cancelResponse_ = ui::ModalResponses::cancel;
  std::shared_ptr<std::string> path_ = std::make_shared<std::string>();
};

}  // namespace palewick
