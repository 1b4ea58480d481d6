// Messages, queries, status line and the progress dialog, behind one small
// interface: the engine never includes a GUI header. The runner and the
// tests install the console implementation; the desktop program its own.
#pragma once
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace solvarion {

// What the user sees. Captions, buttons and the answer letters are fixed by
// the routines below; an implementation only shows and answers.
class MessagePort {
 public:
  virtual ~MessagePort() = default;
  // Box kinds and what a windowed implementation does around them:
  //   Error  OK+Cancel (OK default), exclamation, owner main window,
  //          application-modal; afterwards the active page is redrawn.
  //   Tell   OK, information, owner main window, task-modal; the splash
  //          window is hidden first.
  //   Warn   OK, exclamation, owner main window, system-modal; splash hidden
  //          first, active page redrawn afterwards.
  //   Warn0  as Warn but without owner and without the redraw.
  // MessageBoxOpen is handled by the routines, not by the port.
  enum class Box { Error, Tell, Warn, Warn0 };
  enum class Buttons { YesNoCancel, YesNo };
  // Shows a box; returns when the user closed it.
  virtual void show(Box kind, const std::string& caption, const std::string& text) = 0;
  // Asks; returns 'Y', 'N', 'C' ('C' also for any other way of closing).
  // defaultYes tells which button is the default.
  virtual char ask(Buttons buttons, bool defaultYes, const std::string& caption, const std::string& text) = 0;
  // The four-answer query (caption "Solvarion Query", buttons Yes, Yes to
  // all, No, Cancel); TEXT is QueryText. Returns 'Y', 'A', 'N' or 'C'.
  virtual char askAll(const std::string& text) = 0;
  // Status bar part 1..3.
  virtual void setStatusText(int part, const std::string& text) = 0;
  virtual void waitCursor(bool on) {}
};

// The progress dialog's controls as the engine drives them.
class ProgressPort {
 public:
  virtual ~ProgressPort() = default;
  virtual bool hasWindow() const = 0;
  virtual void open() = 0;        // shown modeless
  virtual void hideWindow() = 0;  // stays open
  virtual void close() = 0;
  virtual void putText(int control, const std::string& text) = 0;
  virtual void putInt(int control, int value) = 0;        // bar positions
  virtual void setEnabled(int control, bool enabled) = 0; // the Stop button
};

// Installs the implementations (null: the console ones).
void SetMessagePort(std::shared_ptr<MessagePort> port);
void SetProgressPort(std::shared_ptr<ProgressPort> port);
MessagePort& Messages();
ProgressPort& ProgressDialogPort();

// Message routines.
void ERRORS(std::string_view text);
void TELL(std::string_view text);
void WARN(std::string_view text);
void WARN_0(std::string_view text);
std::string ASK_YNC(std::string_view text);
std::string ASK_NYC(std::string_view text);
bool ASK_YN(std::string_view text);
bool ASK_NY(std::string_view text);
bool ASK_YN_0(std::string_view text);
bool ASK_NY_0(std::string_view text);
std::string ASK_NYAC(std::string_view text);
std::string ASK_YNAC(std::string_view text);
void STATUS(std::string_view text);
void SETSTATUSTEXT(int part, std::string_view text);
void STARTRUN();
void ENDRUN();
std::string ELAPSEDTIME();
// The third entry of the wait-cursor routine: "Analysis time: " and the
// time since the last STARTRUN into the status line.
void ANALYSISTIME();

// The question of the four-answer query (its first 100 characters), kept
// for the dialog's opening handler.
extern std::string QueryText;

// The wall clock of the progress display and ELAPSEDTIME: seconds since
// midnight, local time (fractions allowed). Tests install their own; null
// restores the system clock.
void SetWallClock(std::function<double()> clock);
double WallClockSeconds();
// The installed progress port, kept alive for the caller's use.
std::shared_ptr<ProgressPort> CurrentProgressPort();

// Engine warning: three lines of up to 60 characters and a number.
void WARNING(const std::string msg[3], double x);

// Progress of a run.
void PROGRESS(int n, int ntot);
void PROGRESSBAR(double t);
void P_MESSAGE(std::string_view text);
// A phase that estimates no time left (writing the report or the graphics
// table): its message, the elapsed time going on, no remaining time until
// the integration (PROGRESSBAR) or a new run estimates again.
void P_PHASE(std::string_view text);
void P_NO_STOP();
void P_WITH_STOP();

// True while a message box or query is up.
extern std::atomic<bool> MessageBoxOpen;

}  // namespace solvarion
