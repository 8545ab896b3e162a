/*
 * Builds the content of one modal, an alert or an open panel, and turns the person's keys into the
 * response that ends it. dialog() and openPanel() each make the view, set what Escape answers and
 * finish with prepare(); one of them must have run before handle(), which uses the view and the
 * size measured there. The buttons' closures report by writing result_.
 */
#include "Platform/Sim/Terminal/TerminalModal.h"

#include "Platform/UI/KeyDispatch.h"

namespace palewick {

void TerminalModal::dialog(const std::string& message, const std::string& informative,
                           const std::vector<std::string>& buttons) {
  std::vector<ui::View> row;
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    const auto response =
        ui::ModalResponses::alertFirstButtonReturn + static_cast<ui::ModalResponse>(i);
    auto b = ui::button(buttons[i], [this, response] { result_ = response; });
    if (i == 0) b = std::move(b).keyboardShortcutDefaultAction();
    row.push_back(std::move(b));
    // Responses count up with the index: in {"OK", "Cancel"} Escape gives the first response plus
    // 1. The text must match exactly.
    if (buttons[i] == "Cancel") cancelResponse_ = response;
  }
  if (buttons.size() == 1) cancelResponse_ = ui::ModalResponses::alertFirstButtonReturn;
  auto shared = std::make_shared<std::vector<ui::View>>(std::move(row));
  view_ = std::make_unique<ui::HostingView>(
      [message, informative, shared] {
        using namespace ui;
        return vstack(HorizontalAlignment::leading, 16,
                      {text(message).bold(), text(informative),
                       hstack(VerticalAlignment::center, 16, *shared)})
            .padding(EdgeInsets{0, 16, 0, 16})
            .frame(Frame{.width = 320});
      },
      ui::MainQueue{});
  title_ = "";
  prepare();
}

void TerminalModal::openPanel(const ui::OpenPanel& panel, const FileSystem& files) {
  *path_ = panel.directoryURL.string();
  // Return in the field and the panel's own button both run this. The path is checked at that
  // moment, and a refused one leaves result_ as it was, so the modal goes on. `panel` is copied,
  // but `files` is held by reference and must outlive the view.
  const auto choose = [this, snapshot = panel, &files] {
    const std::filesystem::path item = *path_;
    if (files.exists(item) && snapshot.canChoose(item, files.isFolder(item))) {
      result_ = ui::ModalResponses::ok;
    }
  };
  view_ = std::make_unique<ui::HostingView>(
      [this, message = panel.message, prompt = panel.prompt, choose] {
        using namespace ui;
        const auto path = path_;
        return vstack(HorizontalAlignment::leading, 16,
                      {text(message),
                       textField("Path", Binding<std::string>(
                                             [path] { return *path; },
                                             [path](std::string v) { *path = std::move(v); }))
                           .onSubmit(choose),
                       hstack(VerticalAlignment::center, 16,
                              {button("Cancel", [this] { result_ = ModalResponses::cancel; }),
                               button(prompt, choose).keyboardShortcutDefaultAction()})})
            .padding(EdgeInsets{0, 16, 0, 16})
            .frame(Frame{.width = 480});
      },
      ui::MainQueue{});
  title_ = "Open";
  cancelResponse_ = ui::ModalResponses::cancel;
  prepare();
}

void TerminalModal::prepare() {
  view_->redraw();
  contentSize_ = view_->fittingSize({});
  view_->layout(contentSize_);
  view_->focusNext();
}

bool TerminalModal::handle(const ui::KeyAction& key) {
  view_->layout(contentSize_);
  // Taken before the controls see the key, so it ends the modal wherever the focus is.
  if (key.verb == ui::KeyAction::Verb::cancel) {
    cancel();
    return true;
  }
  const bool done = ui::KeyDispatch::perform(*view_, contentSize_, key);
  view_->redraw();
  return done;
}

}  // namespace palewick
