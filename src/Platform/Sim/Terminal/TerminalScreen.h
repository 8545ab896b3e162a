#pragma once

// The one screen of the terminal front end as cells: the menu bar on the top row (menu titles
// at the left, the status item at the right), the simulated desktop's windows back to front as
// the window server stacks them (other applications' windows as framed boxes with their
// titles, in their application's color or gray where the desktop picture grays them; our own
// windows drawn by the text renderer), the modal being run on top, and the help line on the
// bottom row. A cell stands for 8 by 16 points of the primary screen, whose origin is the top
// left cell; the menu bar is its first row. An open menu hangs from the menu bar: the status
// menu at the right, below the status item (submenus to its left), a menu of the main menu below
// its title (submenus to its right). Pure composition: no terminal; main thread.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Sim/SimApplication.h"
#include "Platform/Sim/SimWindowServer.h"
#include "Platform/UI/CellGrid.h"
#include "Platform/UI/MenuTracking.h"

namespace palewick {

// What the compositor shows of another application's window, cell by cell.
class DesktopPicture {
 public:
  virtual ~DesktopPicture() = default;
  // Once per composed screen, before the cells are asked about.
  virtual void prepare() {}
  // Whether the cell (column, row of the screen) of `window` shows gray.
  virtual bool isGray(const SimWindowServer::Window& window, int column, int row) const = 0;
};

// The menu bar's contents; the menus come with the main menu, the status item with the status
// menu. `open`: the menu whose title shows as open (its menu hangs below it).
struct MenuBar {
  std::vector<std::string> menus{"Palewick"};
  std::string statusItem;
  std::optional<std::size_t> open;
};

class TerminalScreen {
 public:
  // Cell colors besides the cells' own attributes.
  enum Color : std::uint8_t { plain = 0, firstAppColor = 1, appColors = 6, gray = 7 };

  struct Frame {
    ui::CellGrid cells;
    std::vector<std::uint8_t> colors;  // one per cell, row by row
    std::uint8_t color(int x, int y) const {
      return colors[static_cast<size_t>(y) * static_cast<size_t>(cells.columns()) +
                    static_cast<size_t>(x)];
    }
  };

  // A modal on top: its content and title, centred.
  struct Modal {
    ui::HostingView* view = nullptr;
    Size contentSize;
    std::string title;
  };

  // `application`: the copy whose windows are drawn by the text renderer; null: none.
  TerminalScreen(SimDesktop& desktop, SimApplication* application)
      : desktop_(desktop), application_(application) {}

  TerminalScreen(SimDesktop& desktop, SimApplication& application)
      : TerminalScreen(desktop, &application) {}

  void setApplication(SimApplication* application) { application_ = application; }

  void setMenuBar(MenuBar bar) { menuBar_ = std::move(bar); }
  const MenuBar& menuBar() const { return menuBar_; }
  // Null: every window in color.
  void setDesktopPicture(DesktopPicture* picture) { picture_ = picture; }
  void setHelpLine(std::string help) { help_ = std::move(help); }
  void setModal(std::optional<Modal> modal) { modal_ = modal; }
  // The open menus, drawn below the status item or the menu bar's open title; null: none.
  void setOpenMenus(const ui::MenuTracking* menus) { menus_ = menus; }
  // A modal of the system (a prompt) on top of the application's.
  void setSystemModal(std::optional<Modal> modal) { systemModal_ = modal; }

  Frame compose(int columns, int rows);

  // The primary screen a terminal of `columns` by `rows` shows (all but the help line).
  static Rect screenFrame(int columns, int rows);

 private:
  void drawForeign(Frame& frame, const SimWindowServer::Window& window);
  void drawMenus(Frame& frame, int right, std::optional<int> left);
  void drawModal(Frame& frame, const Modal& modal);

  SimDesktop& desktop_;
  SimApplication* application_;
  MenuBar menuBar_;
  DesktopPicture* picture_ = nullptr;
  std::string help_;
  std::optional<Modal> modal_;
  std::optional<Modal> systemModal_;
  const ui::MenuTracking* menus_ = nullptr;
};

}  // namespace palewick
