#pragma once

// The one screen of the terminal front end as cells: the menu bar on the top row (menu titles
// at the left, the status item at the right), the simulated desktop's windows back to front as
// the window server stacks them (other applications' windows as framed boxes with their
// titles, in their application's color or gray where the desktop picture grays them; our own
// windows drawn by the text renderer), the modal being run on top, a caption saying what is
// happening on a row of its own above the key line while there is one, and the key line on the
// bottom row (two rows where one is too narrow for it). A cell stands for 8 by 16 points of the
// screens, whose origin is the top left cell; the menu bar covers their first row. An open menu
// hangs from the menu bar: the status menu at the right, below the status item (submenus to its
// left), a menu of the main menu below its title (submenus to its right); menus show their key
// equivalents as the keys typed here (Alt-q).
//
// Where the screens are larger than the terminal, the terminal is a view over them that pans:
// to a window when it opens or comes to the front, and as the person asks (`pan`); the menu bar
// then shows where the view stands. While the screen is locked or the displays sleep, the
// desktop shows dimmed with a line saying so. Pure composition: no terminal; main thread.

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
  // Whether the cell (column, row of the screens) of `window` shows gray.
  virtual bool isGray(const SimWindowServer::Window& window, int column, int row) const = 0;
};

// The menu bar's contents; the menus come with the main menu, the status item with the status
// menu. `open`: the menu whose title shows as open (its menu hangs below it). `note`: a line at
// the right, before the status item.
struct MenuBar {
  std::vector<std::string> menus{"Palewick"};
  std::string statusItem;
  std::optional<std::size_t> open;
  std::string note;
  bool operator==(const MenuBar&) const = default;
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

  // The desktop as a whole, when it shows nothing of its windows.
  enum class Dimmed { no, screenLocked, displaysAsleep };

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
  // The key line: its entries separated by two blanks, which is where it breaks in two rows;
  // `windowKeys`, the keys of the window in front, come last, after how to pan the view, in the
  // shorter words of `shortWindowKeys` where the longer ones would be cut.
  void setHelpLine(std::string help, std::string windowKeys = {},
                   std::string shortWindowKeys = {}) {
    help_ = std::move(help);
    windowKeys_ = std::move(windowKeys);
    shortWindowKeys_ = std::move(shortWindowKeys);
  }
  // What is happening now, on a row of its own between the desktop and the key line (two where
  // one is too narrow; menus and modals stay above it); empty: no such row.
  void setCaption(std::string caption) { caption_ = std::move(caption); }
  const std::string& caption() const { return caption_; }
  void setModal(std::optional<Modal> modal) { modal_ = std::move(modal); }
  // The open menus, drawn below the status item or the menu bar's open title; null: none.
  void setOpenMenus(const ui::MenuTracking* menus) { menus_ = menus; }
  // A modal of the system (a prompt) on top of the application's.
  void setSystemModal(std::optional<Modal> modal) { systemModal_ = std::move(modal); }
  void setDimmed(Dimmed dimmed) { dimmed_ = dimmed; }

  // Moves the view over the screens by whole cells, as far as they reach.
  void pan(int columns, int rows);
  // The view's top left cell on the screens (0, 0: not panned).
  int viewColumn() const { return viewColumn_; }
  int viewRow() const { return viewRow_; }
  // Whether the screens, as last composed, are larger than the terminal shows.
  bool pans() const {
    return view_.extentColumns > view_.columns || view_.extentRows > view_.deskEnd;
  }

  Frame compose(int columns, int rows);

  // The primary screen a terminal of `columns` by `rows` shows whole: all but the key line's
  // rows, as many as it may take.
  static Rect screenFrame(int columns, int rows);
  static constexpr int keyLineRowsAtMost = 2;
  // How many rows the key line `help` takes on a terminal `columns` wide: one, or two.
  static int keyLineRows(const std::string& help, int columns);

 private:
  struct View {
    int columns = 0, rows = 0;              // the terminal
    int deskTop = 1, deskEnd = 0;           // the rows showing the desktop
    int extentColumns = 0, extentRows = 0;  // the screens, in cells
  };
  void drawForeign(Frame& frame, const SimWindowServer::Window& window);
  void drawMenus(Frame& frame, int right, std::optional<int> left, int bottom);
  void drawModal(Frame& frame, const Modal& modal, int bottom);
  void drawKeyLine(Frame& frame, int rows);
  void dim(Frame& frame);
  void followFront();
  std::int32_t ownPID() const;
  void reveal(int x0, int y0, int x1, int y1);
  void clampView();

  SimDesktop& desktop_;
  SimApplication* application_;
  MenuBar menuBar_;
  DesktopPicture* picture_ = nullptr;
  std::string help_;
  std::string windowKeys_;
  std::string shortWindowKeys_;
  std::string keyLine_;  // the help line as shown, with how to pan where the view pans
  std::string caption_;
  int captionRows_ = 0;  // the caption's rows in the last composition
  std::optional<Modal> modal_;
  std::optional<Modal> systemModal_;
  const ui::MenuTracking* menus_ = nullptr;
  Dimmed dimmed_ = Dimmed::no;
  View view_;
  int viewColumn_ = 0, viewRow_ = 0;
  SimWindowServer::WindowNumber front_ = 0;
};

}  // namespace palewick
