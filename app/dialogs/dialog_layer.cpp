// Operations of the dialog layer on the cached control records; the window
// side is dialog_window.cpp.
#include "app/dialogs/dialog_layer.h"
#include "app/dialogs/click_gate.h"
#include "app/dialogs/shown_text.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <numeric>
#include <utility>

#include "app/dialogs/dialog_template.h"
#include "app/dialogs/dialog_window.h"
#include "engine/base/messages.h"

namespace solvarion::ui {
namespace {

// Dialog objects may outlive the registry at program end (static
// destruction order across files is unspecified): once the registry is gone
// they no longer unregister.
bool RegistryGone = false;

struct DialogRegistry {
  std::map<int, DialogObject*> map;
  ~DialogRegistry() { RegistryGone = true; }
};

std::map<int, DialogObject*>& Registry() {
  static DialogRegistry registry;
  return registry.map;
}

QPointer<QWidget>& DefaultOwner() {
  static QPointer<QWidget> owner;
  return owner;
}

std::string TrimRight(const std::string& s) {
  std::size_t n = s.find_last_not_of(' ');
  return n == std::string::npos ? std::string() : s.substr(0, n + 1);
}

bool IsList(ControlClass c) {
  return c == ControlClass::ListBox || c == ControlClass::ComboBox || c == ControlClass::DropDownList;
}
bool IsRange(ControlClass c) {
  return c == ControlClass::ScrollBar || c == ControlClass::Spin || c == ControlClass::Slider ||
         c == ControlClass::Progress;
}
bool IsButtonLike(ControlClass c) {
  return c == ControlClass::CheckBox || c == ControlClass::RadioButton;
}

int DefaultEvent(ControlClass c) {
  switch (c) {
    case ControlClass::PushButton:
    case ControlClass::CheckBox:
    case ControlClass::RadioButton: return dlg_click;
    case ControlClass::Edit:
    case ControlClass::ScrollBar:
    case ControlClass::Spin:
    case ControlClass::Slider: return dlg_change;
    case ControlClass::ListBox:
    case ControlClass::ComboBox:
    case ControlClass::DropDownList:
    case ControlClass::Tab: return dlg_selchange;
    default: return 0;
  }
}

bool EventFits(ControlClass c, int kind) {
  switch (c) {
    case ControlClass::PushButton:
    case ControlClass::CheckBox:
    case ControlClass::RadioButton: return kind == dlg_click;
    case ControlClass::Edit:
      return kind == dlg_change || kind == dlg_update || kind == dlg_gainfocus || kind == dlg_focusout;
    case ControlClass::ListBox:
    case ControlClass::DropDownList: return kind == dlg_selchange || kind == dlg_doubleclick;
    case ControlClass::ComboBox:
      return kind == dlg_selchange || kind == dlg_doubleclick || kind == dlg_update || kind == dlg_change ||
             kind == dlg_gainfocus || kind == dlg_focusout;
    case ControlClass::Tab: return kind == dlg_selchange || kind == dlg_tabchanging;
    case ControlClass::ScrollBar:
    case ControlClass::Spin:
    case ControlClass::Slider: return kind == dlg_change;
    default: return false;
  }
}

// Applies a changed record to the window when there is one.
void Refresh(DialogObject& d, int id) {
  if (d.window()) ApplyControl(d, id);
}

// Radio group of ID: the radio buttons from the group mark at or before it up
// to the next group mark. Other controls may stand between the radios of a
// group (a step field beside its radio): only the marks end a group.
std::vector<ControlRecord*> RadioGroup(DialogObject& d, int id) {
  std::vector<ControlRecord*> group;
  auto& cs = d.controls;
  auto it = std::find_if(cs.begin(), cs.end(), [id](const ControlRecord& c) { return c.id == id; });
  if (it == cs.end()) return group;
  auto first = it;
  while (first != cs.begin() && !first->groupStart) --first;
  for (auto j = first; j != cs.end(); ++j) {
    if (j != first && j->groupStart) break;
    if (j->cls == ControlClass::RadioButton) group.push_back(&*j);
  }
  return group;
}

// A page: a child window shown inside the main window's tab control.
bool IsPage(DialogObject& d) {
  QWidget* w = d.window();
  return w && w->windowFlags() == Qt::Widget;
}

void SelectItemText(ControlRecord& c, const std::string& value) {
  const int n = ListItemCount(c);
  for (int i = 0; i < n; ++i)
    if (TrimRight(ListItemText(c, i + 1)) == TrimRight(value)) {
      c.current = i + 1;
      if (!c.multiSelect) c.selection = {c.current};
      return;
    }
}

}  // namespace

int ListItemCount(const ControlRecord& list) {
  if (list.noData) return list.source ? std::max(0, list.source->count()) : 0;
  return static_cast<int>(list.items.size());
}

std::string ListItemText(const ControlRecord& list, int n) {
  if (n < 1 || n > ListItemCount(list)) return std::string();
  return list.noData ? list.source->item(n) : list.items[static_cast<std::size_t>(n - 1)];
}

// ---- DialogObject ----

DialogObject::DialogObject() : impl(std::make_unique<Impl>()) {}
DialogObject::~DialogObject() {
  if (impl) DetachWindow(*this);
  if (impl) delete impl->dying.data();
  if (impl && impl->window) {
    impl->window->ending = true;
    delete impl->window.data();
  }
  if (templateId != 0) {
    if (!RegistryGone) {
      auto it = Registry().find(templateId);
      if (it != Registry().end() && it->second == this) Registry().erase(it);
    }
  }
}

QWidget* DialogObject::window() const { return impl->window.data(); }

QWidget* DialogObject::widget(int id) const {
  if (!impl->window) return nullptr;
  auto it = impl->widgets.find(id);
  return it == impl->widgets.end() ? nullptr : it->second.data();
}

ControlRecord* DialogObject::control(int id) {
  for (auto& c : controls)
    if (c.id == id) return &c;
  return nullptr;
}
const ControlRecord* DialogObject::control(int id) const {
  for (const auto& c : controls)
    if (c.id == id) return &c;
  return nullptr;
}

bool DialogObject::isModal() const { return impl->modal; }

DialogObject* DlgObjectOf(int templateId) {
  auto it = Registry().find(templateId);
  return it == Registry().end() ? nullptr : it->second;
}

void SetDefaultOwner(QWidget* owner) { DefaultOwner() = owner; }

// ---- Operations ----

bool DLGLOAD(int templateId, DialogObject& dialog) {
  DialogTemplate t;
  std::string error;
  if (!ReadTemplate(templateId, t, error)) return false;
  dialog.templateId = t.id;
  dialog.caption = t.caption;
  dialog.width = t.width;
  dialog.height = t.height;
  dialog.resizable = t.resizable;
  dialog.noCaption = t.noCaption;
  dialog.exitCode = 1;
  dialog.controls = t.controls;
  for (auto& c : dialog.controls)
    if (!c.items.empty() && c.cls != ControlClass::Tab) c.current = 0;
  Registry()[t.id] = &dialog;
  return true;
}

bool DLGSETHANDLER(DialogObject& dialog, int id, DialogHandler routine, int kind) {
  if (!dialog.loaded()) return false;
  if (id == dialog.templateId) {
    if (kind == dlg_resized) dialog.sizeHandler = routine;
    else dialog.dialogHandler = routine;
    return true;
  }
  ControlRecord* c = dialog.control(id);
  if (!c || c->cls == ControlClass::ListView) return false;
  int k = kind == 0 ? DefaultEvent(c->cls) : kind;
  if (k == 0 || !EventFits(c->cls, k)) return false;
  c->handlers[k] = routine;
  return true;
}

namespace {
std::function<bool(DialogObject&, int)>& ClickGate() {
  static std::function<bool(DialogObject&, int)> gate;
  return gate;
}
}  // namespace

void SetClickGate(std::function<bool(DialogObject& dialog, int id)> gate) { ClickGate() = std::move(gate); }

namespace {
std::function<bool()>& ModalGate() {
  static std::function<bool()> gate;
  return gate;
}
}  // namespace

void SetModalGate(std::function<bool()> gate) { ModalGate() = std::move(gate); }

namespace {
std::function<bool(DialogObject&, int, QWidget*)>& BlockedClickGate() {
  static std::function<bool(DialogObject&, int, QWidget*)> gate;
  return gate;
}

// The modal dialog that blocks the window of DIALOG, nullptr when none does
// (no modal dialog is open, or DIALOG's window is that dialog).
QWidget* BlockingModal(DialogObject& dialog) {
  QWidget* modal = QApplication::activeModalWidget();
  QWidget* w = dialog.window();
  if (!modal || !w) return nullptr;
  return w->window() == modal->window() ? nullptr : modal;
}
}  // namespace

void SetBlockedClickGate(std::function<bool(DialogObject& dialog, int id, QWidget* modal)> gate) {
  BlockedClickGate() = std::move(gate);
}

bool DLGSENDEVENT(DialogObject& dialog, int id, int kind) {
  // A modal dialog owns what it edits: a window it blocks takes no command.
  if (kind == dlg_click || kind == dlg_doubleclick)
    if (QWidget* modal = BlockingModal(dialog))
      if (!BlockedClickGate() || !BlockedClickGate()(dialog, id, modal)) return true;
  if (kind == dlg_click && ClickGate() && !ClickGate()(dialog, id)) return true;
  if (id == dialog.templateId) {
    DialogHandler h = kind == dlg_resized ? dialog.sizeHandler : dialog.dialogHandler;
    if (!h) return false;
    h(dialog, id, kind);
    return true;
  }
  ControlRecord* c = dialog.control(id);
  if (!c) {
    // Escape or the close box of a dialog without a button 2.
    if (id == 2 && kind == dlg_click) {
      dialog.exitCode = 2;
      EndDialog(dialog);
      return true;
    }
    return false;
  }
  auto h = c->handlers.find(kind);
  if (h != c->handlers.end() && h->second) {
    h->second(dialog, id, kind);
    return true;
  }
  if (kind == dlg_click && c->cls == ControlClass::PushButton) {
    // Default action of a push button without a handler: it ends a modal
    // dialog with its id as the exit code. A modeless dialog (a page, a
    // librarian, the main window) is never ended by a button: it would be
    // gone until the program starts again. Only its Cancel closes it.
    if (dialog.isModal() || (id == 2 && !IsPage(dialog))) {
      dialog.exitCode = id;
      EndDialog(dialog);
    } else {
      WARN("Not yet programmed");
    }
    return true;
  }
  return false;
}

namespace {

// The keyboard focus into field ID, the text of a one-line field selected
// (the text a refusal named is mended by typing over it; a text of many
// lines keeps its cursor, a key never replaces it whole).
void FocusSelected(DialogObject& dialog, int id) {
  QWidget* field = dialog.widget(id);
  if (!field) return;
  field->setFocus(Qt::OtherFocusReason);
  if (auto* e = qobject_cast<QLineEdit*>(field)) e->selectAll();
  else if (auto* c = qobject_cast<QComboBox*>(field); c && c->lineEdit()) c->lineEdit()->selectAll();
}

// One modal showing. AGAIN: the window shows what the records hold (no
// opening handler), where it stood, the keyboard focus in FOCUS or else in
// the field that last had it.
int RunModal(DialogObject& dialog, QWidget* owner, bool again, int focus) {
  if (!dialog.loaded() || dialog.window()) return -1;
  if (ModalGate() && !ModalGate()()) return 2;
  if (!owner) owner = DefaultOwner();
  if (auto* w = dynamic_cast<DialogWindow*>(owner); w && (w->detached || w->ending)) owner = nullptr;
  dialog.impl->modal = true;
  DialogWindow* win = CreateDialogWindow(dialog, owner, false, !again);
  if (!win) {
    dialog.impl->modal = false;
    return -1;
  }
  if (again) {
    if (dialog.impl->hasEndedAt) win->move(dialog.impl->endedAt);
    FocusSelected(dialog, focus ? focus : dialog.impl->refusedField ? dialog.impl->refusedField : dialog.impl->lastField);
  }
  dialog.impl->refusedField = 0;
  win->setModal(true);
  if (!win->ending) win->exec();
  // A button, Escape, the close box or DLGEXIT end the window (and hide it).
  // A loop ended from outside, the window still up (the program ending:
  // every loop returns at once from then on), answers as Cancel: no caller
  // takes the answer of an earlier showing and shows the dialog again, and
  // again.
  if (!win->ending && win->isVisible()) dialog.exitCode = 2;
  dialog.impl->endedAt = win->pos();
  dialog.impl->hasEndedAt = true;
  if (dialog.dialogHandler) dialog.dialogHandler(dialog, dialog.templateId, dlg_closed);
  DetachWindow(dialog);
  dialog.impl->window = nullptr;
  dialog.impl->widgets.clear();
  dialog.impl->actions.clear();
  dialog.impl->modal = false;
  win->hide();
  win->deleteLater();
  return dialog.exitCode;
}

}  // namespace

int DLGMODAL(DialogObject& dialog, QWidget* owner) {
  dialog.impl->lastField = 0;
  dialog.impl->refusedField = 0;
  return RunModal(dialog, owner, false, 0);
}

int DlgModalAgain(DialogObject& dialog, QWidget* owner, int focus) { return RunModal(dialog, owner, true, focus); }

void DlgRefusedField(DialogObject& dialog, int id) {
  if (auto* w = dynamic_cast<DialogWindow*>(dialog.window()); w && w->isVisible() && !w->ending) {
    FocusSelected(dialog, id);
    return;
  }
  dialog.impl->refusedField = id;
}

bool DLGMODELESS(DialogObject& dialog, int showMode, QWidget* parent) {
  if (!dialog.loaded()) return false;
  if (dialog.window()) return true;
  dialog.impl->modal = false;
  QWidget* parentWidget = parent;
  bool child = parent != nullptr;
  DialogWindow* win = CreateDialogWindow(dialog, parentWidget, child);
  if (!win) return false;
  if (showMode != 0 && !win->ending) win->show();
  else if (child) win->hide();
  return true;
}

void DLGEXIT(DialogObject& dialog) { EndDialog(dialog); }

bool DLGFILTERMESSAGE(QObject*, QEvent*) { return false; }

void DLGSETRESULT(DialogObject& dialog, int code) { dialog.exitCode = code; }

void DLGSETCAPTION(DialogObject& dialog, const std::string& text) {
  dialog.caption = TrimRight(text);
  if (dialog.window()) dialog.window()->setWindowTitle(ShownText(dialog.caption));
}

void DLGRELEASE(DialogObject& dialog) {
  DetachWindow(dialog);
  delete dialog.impl->dying.data();  // an ended window not yet deleted
  if (dialog.impl->window) {
    dialog.impl->window->ending = true;
    delete dialog.impl->window.data();
  }
  dialog.impl->widgets.clear();
  dialog.impl->actions.clear();
  dialog.controls.clear();
  dialog.dialogHandler = nullptr;
  dialog.sizeHandler = nullptr;
  auto it = Registry().find(dialog.templateId);
  if (it != Registry().end() && it->second == &dialog) Registry().erase(it);
  dialog.templateId = 0;
}

// ---- Puts ----

bool DLGPUTINT(DialogObject& dialog, int id, int value, int kind) {
  ControlRecord* c = dialog.control(id);
  if (!c || c->cls == ControlClass::ListView) return false;
  const bool list = IsList(c->cls);
  const bool tab = c->cls == ControlClass::Tab;
  if (kind == dlg_default) kind = (list || tab) ? dlg_itemcount : IsRange(c->cls) ? dlg_position : kind;
  switch (kind) {
    case dlg_itemcount:
      if ((!list && !tab) || c->noData) return false;
      c->items.resize(std::max(0, value));
      if (tab) c->tabPages.resize(std::max(0, value), 0);
      if (c->current > value) c->current = 0;
      std::erase_if(c->selection, [value](int n) { return n > value; });
      break;
    case dlg_current:
      if (list) {
        c->current = (value >= 1 && value <= ListItemCount(*c)) ? value : 0;
        c->selection.clear();
        if (c->current) c->selection.push_back(c->current);
        if (c->current) c->text = ListItemText(*c, c->current);
        if (c->cls == ControlClass::ListBox) {
          if (dialog.window()) ApplyListSelection(dialog, id);
          return true;
        }
      } else if (tab) {
        if (value < 1 || value > static_cast<int>(c->items.size())) return false;
        c->current = value;
      } else if (IsButtonLike(c->cls)) {
        return DLGPUTLOGICAL(dialog, id, value != 0, dlg_current);
      } else {
        return false;
      }
      break;
    case dlg_maximum:
    case dlg_minimum:
    case dlg_position:
    case dlg_pagestep:
    case dlg_linestep:
      if (!IsRange(c->cls)) return false;
      if ((kind == dlg_pagestep || kind == dlg_linestep) && c->cls != ControlClass::ScrollBar &&
          c->cls != ControlClass::Slider)
        return false;
      if (kind == dlg_maximum) c->maximum = value;
      if (kind == dlg_minimum) c->minimum = value;
      if (kind == dlg_position) c->position = value;
      if (kind == dlg_pagestep) c->pagestep = value;
      if (kind == dlg_linestep) c->linestep = value;
      break;
    default:
      if (kind > 0 && tab) {
        if (kind > static_cast<int>(c->items.size())) return false;
        c->tabPages.resize(c->items.size(), 0);
        c->tabPages[kind - 1] = value;
        break;
      }
      return false;
  }
  Refresh(dialog, id);
  return true;
}

bool DLGPUTLOGICAL(DialogObject& dialog, int id, bool value, int kind) {
  ControlRecord* c = dialog.control(id);
  if (!c || c->cls == ControlClass::ListView) return false;
  if (kind == dlg_default) kind = IsButtonLike(c->cls) ? dlg_current : dlg_enabled;
  if (kind == dlg_enabled) {
    c->enabled = value;
  } else if (kind == dlg_visible) {
    c->visible = value;
  } else if (kind == dlg_current && IsButtonLike(c->cls)) {
    if (c->cls == ControlClass::RadioButton && value) {
      for (ControlRecord* r : RadioGroup(dialog, id)) {
        if (r->id != id && r->current) {
          r->current = 0;
          Refresh(dialog, r->id);
        }
      }
    }
    c->current = value ? 1 : 0;
  } else if (kind > 0 && c->cls == ControlClass::ListBox) {
    if (kind > ListItemCount(*c)) return false;
    // The selection stays ascending; items put in their order go on at its
    // end (selecting all of a long list is one pass).
    std::vector<int>& chosen = c->selection;
    const auto at = std::lower_bound(chosen.begin(), chosen.end(), kind);
    const bool held = at != chosen.end() && *at == kind;
    if (value) {
      if (!c->multiSelect) chosen = {kind};
      else if (!held) chosen.insert(at, kind);
      c->current = kind;
    } else {
      if (held) chosen.erase(at);
      if (c->current == kind && !c->multiSelect) c->current = 0;
    }
    if (dialog.window()) ApplyListSelection(dialog, id);
    return true;
  } else {
    return false;
  }
  Refresh(dialog, id);
  return true;
}

bool DLGPUTTEXT(DialogObject& dialog, int id, const std::string& value, int kind) {
  ControlRecord* c = dialog.control(id);
  if (!c || c->cls == ControlClass::ListView) return false;
  const std::string v = TrimRight(value);
  const bool list = IsList(c->cls);
  if (kind == dlg_default) {
    if (c->cls == ControlClass::ListBox) return false;
    if (c->cls == ControlClass::DropDownList) {
      SelectItemText(*c, v);
      c->text = v;
    } else if (IsRange(c->cls) || c->cls == ControlClass::Tab) {
      return false;
    } else {
      c->text = v;
    }
  } else if (kind == dlg_current) {
    if (!list) return false;
    SelectItemText(*c, v);
    if (c->cls == ControlClass::ComboBox) c->text = v;
  } else if (kind == dlg_append) {
    if (!list || c->noData) return false;
    c->items.push_back(v);
    // One item changes: the window gets just that item.
    if (dialog.window()) ApplyItem(dialog, id, static_cast<int>(c->items.size()));
    return true;
  } else if (kind > 0) {
    if ((!list && c->cls != ControlClass::Tab) || c->noData) return false;
    if (kind > static_cast<int>(c->items.size())) return false;
    c->items[kind - 1] = v;
    if (list) {
      if (dialog.window()) ApplyItem(dialog, id, kind);
      return true;
    }
  } else {
    return false;
  }
  Refresh(dialog, id);
  return true;
}

// ---- Reads ----

bool DLGREADINT(DialogObject& dialog, int id, int& value, int kind) {
  const ControlRecord* c = dialog.control(id);
  if (!c || c->cls == ControlClass::ListView) return false;
  const bool list = IsList(c->cls);
  const bool tab = c->cls == ControlClass::Tab;
  if (kind == dlg_default) {
    if (list || tab) kind = dlg_itemcount;
    else if (IsRange(c->cls)) kind = dlg_position;
    else return false;
  }
  switch (kind) {
    case dlg_itemcount:
      if (!list && !tab) return false;
      value = list ? ListItemCount(*c) : static_cast<int>(c->items.size());
      return true;
    case dlg_current:
      if (list || tab) value = c->current;
      else if (IsButtonLike(c->cls)) value = c->current;
      else return false;
      return true;
    case dlg_maximum: if (!IsRange(c->cls)) return false; value = c->maximum; return true;
    case dlg_minimum: if (!IsRange(c->cls)) return false; value = c->minimum; return true;
    case dlg_position: if (!IsRange(c->cls)) return false; value = c->position; return true;
    case dlg_pagestep: if (!IsRange(c->cls)) return false; value = c->pagestep; return true;
    case dlg_linestep: if (!IsRange(c->cls)) return false; value = c->linestep; return true;
    default:
      if (kind > 0 && c->cls == ControlClass::ListBox && c->multiSelect) {
        value = kind <= static_cast<int>(c->selection.size()) ? c->selection[kind - 1] : 0;
        return true;
      }
      if (kind > 0 && tab && kind <= static_cast<int>(c->tabPages.size())) {
        value = c->tabPages[kind - 1];
        return true;
      }
      return false;
  }
}

bool DLGREADLOGICAL(DialogObject& dialog, int id, bool& value, int kind) {
  const ControlRecord* c = dialog.control(id);
  if (!c || c->cls == ControlClass::ListView) return false;
  if (kind == dlg_default) kind = IsButtonLike(c->cls) ? dlg_current : dlg_enabled;
  if (kind == dlg_enabled) value = c->enabled;
  else if (kind == dlg_visible) value = c->visible;
  else if (kind == dlg_current && IsButtonLike(c->cls)) value = c->current != 0;
  else if (kind > 0 && c->cls == ControlClass::ListBox)
    value = std::find(c->selection.begin(), c->selection.end(), kind) != c->selection.end();
  else return false;
  return true;
}

bool DLGREADTEXT(DialogObject& dialog, int id, std::string& value, int kind) {
  const ControlRecord* c = dialog.control(id);
  if (!c || c->cls == ControlClass::ListView) return false;
  const bool list = IsList(c->cls);
  if (kind == dlg_default) {
    if (c->cls == ControlClass::ListBox) kind = dlg_current;
    else if (IsRange(c->cls) || c->cls == ControlClass::Tab) return false;
    else {
      value = c->text;
      return true;
    }
  }
  if (kind == dlg_current) {
    if (!list) return false;
    if (c->cls == ControlClass::ComboBox) value = c->text;
    else value = ListItemText(*c, c->current);
    return true;
  }
  if (kind > 0 && list) {
    if (kind > ListItemCount(*c)) return false;
    value = ListItemText(*c, kind);
    return true;
  }
  if (kind > 0 && c->cls == ControlClass::Tab) {
    if (kind > static_cast<int>(c->items.size())) return false;
    value = c->items[kind - 1];
    return true;
  }
  return false;
}

// ---- Lists that read their items when shown ----

bool DlgSetListItems(DialogObject& dialog, int id, std::shared_ptr<const ListItemSource> source) {
  ControlRecord* c = dialog.control(id);
  if (!c || !c->noData) return false;
  c->source = std::move(source);
  DlgListItemsChanged(dialog, id);
  return true;
}

void DlgListItemsChanged(DialogObject& dialog, int id) {
  ControlRecord* c = dialog.control(id);
  if (!c || !c->noData) return;
  // The selection stays on what still exists, as when a list gets fewer items.
  const int n = ListItemCount(*c);
  if (c->current > n) c->current = 0;
  std::erase_if(c->selection, [n](int k) { return k > n; });
  if (dialog.window()) ShowListItems(dialog, id);
}

bool DlgSelectAllItems(DialogObject& dialog, int id) {
  ControlRecord* c = dialog.control(id);
  if (!c || c->cls != ControlClass::ListBox) return false;
  const int n = ListItemCount(*c);
  if (n < 1) return true;
  // As every item put selected in turn: the last one is the current.
  if (c->multiSelect) {
    c->selection.resize(static_cast<std::size_t>(n));
    std::iota(c->selection.begin(), c->selection.end(), 1);
  } else {
    c->selection = {n};
  }
  c->current = n;
  if (dialog.window()) ApplyListSelection(dialog, id);
  return true;
}

// ---- Window extras ----

QAction* DlgMenuAction(DialogObject& dialog, int id) {
  auto it = dialog.impl->actions.find(id);
  return it == dialog.impl->actions.end() ? nullptr : it->second.data();
}

QMenuBar* DlgMenuBar(DialogObject& dialog) { return dialog.impl->menuBar.data(); }

QWidget* DlgClient(DialogObject& dialog) { return dialog.impl->client.data(); }

namespace {

// The scrolled view of a client area whose window keeps a least size: the
// client gets that size less the bars around the view, measured anew each
// time the view changes size, since the bars take their room only once the
// window is shown (and a bar that comes or goes changes it again).
class ClientView : public QScrollArea {
 public:
  using QScrollArea::QScrollArea;
  QSize least;

  QSize clientMinimum() const {
    const QSize bars = window()->size() - size();
    return (least - bars).expandedTo(QSize(0, 0));
  }

 protected:
  void resizeEvent(QResizeEvent* e) override {
    if (QWidget* client = widget()) client->setMinimumSize(clientMinimum());
    QScrollArea::resizeEvent(e);
  }
};

// Scrolls VIEW so that control W shows, on each axis: whole when it fits,
// else from its start; a margin of 8 pixels around it.
void BringIntoView(QScrollArea* view, QWidget* w) {
  const QRect r(w->mapTo(view->widget(), QPoint(0, 0)), w->size());
  const QRect shown(-view->widget()->pos(), view->viewport()->size());
  const auto axis = [](QScrollBar* bar, int from, int to, int shownFrom, int shownTo) {
    constexpr int margin = 8;
    if (to - from > shownTo - shownFrom) {
      if (from < shownFrom || from > shownTo) bar->setValue(from - margin);
    } else if (to + margin > shownTo) {
      bar->setValue(bar->value() + to + margin - shownTo);
    } else if (from - margin < shownFrom) {
      bar->setValue(from - margin);
    }
  };
  axis(view->horizontalScrollBar(), r.left(), r.right() + 1, shown.left(), shown.right() + 1);
  axis(view->verticalScrollBar(), r.top(), r.bottom() + 1, shown.top(), shown.bottom() + 1);
}

}  // namespace

QSize DlgSetLeastSize(DialogObject& dialog, QSize least) {
  auto& impl = *dialog.impl;
  QWidget* client = impl.client.data();
  if (!client || !impl.layout) return {};
  if (!impl.clientView) {
    auto* view = new ClientView(client->parentWidget());
    view->setFrameShape(QFrame::NoFrame);
    view->setWidgetResizable(true);
    delete impl.layout->replaceWidget(client, view);
    view->setWidget(client);
    view->show();
    impl.clientView = view;
    // Keyboard travel brings the control it reaches into view: the control
    // as a whole, never the caret inside it (a text wider than the view,
    // focused on a match far right, would move the whole window sideways
    // and leave it so on the other pages).
    QObject::connect(qApp, &QApplication::focusChanged, view, [view](QWidget*, QWidget* now) {
      if (now && view->widget() && view->widget()->isAncestorOf(now)) BringIntoView(view, now);
    });
    impl.layout->activate();
  }
  auto* view = static_cast<ClientView*>(impl.clientView.data());
  view->least = least;
  const QSize minimum = view->clientMinimum();
  client->setMinimumSize(minimum);
  return minimum;
}

void DlgAddBar(DialogObject& dialog, QWidget* bar, bool top) {
  if (!dialog.impl->layout || !bar) return;
  if (top) dialog.impl->layout->insertWidget(0, bar);
  else dialog.impl->layout->addWidget(bar);
}

}  // namespace solvarion::ui
