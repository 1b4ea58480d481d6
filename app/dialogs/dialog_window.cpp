// Dialog windows built from templates. Each widget writes the user's changes
// into its control record at once and then raises the event; while the layer
// applies values (Impl::applying) the widgets' signals are ignored.
#include "app/dialogs/dialog_window.h"

#include <QKeyEvent>
#include <QAction>
#include <QSignalBlocker>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QAbstractListModel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QShortcut>
#include <QSlider>
#include <QSpinBox>
#include <QStyleOptionTabWidgetFrame>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/dialogs/dialog_template.h"
#include "app/dialogs/shown_text.h"
#include "app/dialogs/source_list_view.h"

namespace solvarion::ui {
namespace {

QString Q(const std::string& s) { return QString::fromLatin1(s.data(), static_cast<int>(s.size())); }
std::string S(const QString& s) { return s.toLatin1().toStdString(); }
// What a control only shows (captions, labels, list rows, titles): paths in
// them are shown as the system names them. Edit fields keep Q and S, which
// give back exactly the bytes they were given.
QString Shown(const std::string& s) { return ShownText(s); }

// A multi-line edit's text keeps CR LF line ends, as the program puts and
// reads it; the widget shows plain line feeds.
// Typed texts as TypedBytes stores them (never a "?" for a character beyond
// Latin-1), shown as the lists show them (EditedText).
std::string ToRecordLines(const QString& shown) {
  QString t = shown;
  t.replace("\n", "\r\n");
  return TypedBytes(t);
}
QString ToShownLines(const std::string& text) {
  QString t = EditedText(text);
  t.replace("\r\n", "\n");
  return t;
}

struct Applying {
  DialogObject::Impl& impl;
  explicit Applying(DialogObject::Impl& i) : impl(i) { ++impl.applying; }
  ~Applying() { --impl.applying; }
};

// Raises an event unless the layer itself is writing.
void Raise(DialogObject& obj, int id, int kind) {
  if (obj.impl->applying > 0) return;
  DLGSENDEVENT(obj, id, kind);
}

// Watches focus-out of edit fields. Enter in such a field of a page uses
// its text as leaving it does: it is judged there and then (a dialog's
// Enter is its default button).
class FocusWatch : public QObject {
 public:
  FocusWatch(DialogObject& obj, int id, QObject* parent) : QObject(parent), obj_(obj), id_(id) {}
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::FocusOut) Raise(obj_, id_, dlg_focusout);
    else if (e->type() == QEvent::FocusIn) {
      obj_.impl->lastField = id_;
      Raise(obj_, id_, dlg_gainfocus);
    }
    else if (e->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(e)->key();
      // A page lies inside the main window; a dialog is a window of its own.
      auto* field = qobject_cast<QWidget*>(o);
      const bool page = field && obj_.window() && field->window() != obj_.window();
      if (page && (key == Qt::Key_Return || key == Qt::Key_Enter)) Raise(obj_, id_, dlg_focusout);
    }
    return QObject::eventFilter(o, e);
  }
 private:
  DialogObject& obj_;
  int id_;
};

void Keep(DialogObject& obj, QMetaObject::Connection c) { obj.impl->connections.push_back(c); }

void Watch(DialogObject& obj, QObject* target, QObject* watcher) {
  target->installEventFilter(watcher);
  obj.impl->watchers.emplace_back(watcher);
}

void SyncListSelection(DialogObject& obj, int id, QListView* list) {
  ControlRecord* rec = obj.control(id);
  if (!rec) return;
  rec->selection.clear();
  for (const QModelIndex& i : list->selectionModel()->selectedIndexes()) rec->selection.push_back(i.row() + 1);
  std::sort(rec->selection.begin(), rec->selection.end());
  if (rec->multiSelect) {
    rec->current = list->currentIndex().isValid() ? list->currentIndex().row() + 1 : 0;
  } else {
    rec->current = rec->selection.empty() ? 0 : rec->selection.front();
  }
}

// The model of a "nodata" list box: the view asks for the rows in sight
// only, and each is read from the record's source as it is drawn.
class ListItemsModel : public QAbstractListModel {
 public:
  ListItemsModel(DialogObject& obj, int id, QObject* parent) : QAbstractListModel(parent), obj_(obj), id_(id) {
    rows_ = count();
  }
  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : rows_; }
  QVariant data(const QModelIndex& index, int role) const override {
    const ControlRecord* rec = obj_.control(id_);
    if (!rec || !index.isValid() || role != Qt::DisplayRole) return {};
    return Shown(ListItemText(*rec, index.row() + 1));  // a row past the source's end is blank
  }
  void reload() {
    beginResetModel();
    rows_ = count();
    endResetModel();
  }

 private:
  int count() const {
    const ControlRecord* rec = obj_.control(id_);
    return rec ? ListItemCount(*rec) : 0;
  }
  DialogObject& obj_;
  const int id_;
  int rows_ = 0;
};

// Selects in LIST what the record of a list box holds, in one step: the
// selected items go as runs of neighbours (item by item, all the items of a
// large case's list took the window minutes).
void ShowListSelection(QListView* list, const ControlRecord& rec) {
  QItemSelectionModel* selection = list->selectionModel();
  QAbstractItemModel* model = list->model();
  const int rows = model->rowCount();
  if (!rec.multiSelect) {
    if (rec.current >= 1 && rec.current <= rows)
      selection->setCurrentIndex(model->index(rec.current - 1, 0), QItemSelectionModel::ClearAndSelect);
    else
      selection->clearSelection();
    return;
  }
  QItemSelection runs;
  const std::vector<int>& chosen = rec.selection;  // ascending
  for (std::size_t i = 0; i < chosen.size();) {
    const int first = std::max(chosen[i], 1);
    int last = chosen[i];
    while (++i < chosen.size() && chosen[i] <= last + 1) last = std::max(last, chosen[i]);
    last = std::min(last, rows);
    if (first <= last) runs.select(model->index(first - 1, 0), model->index(last - 1, 0));
  }
  selection->select(runs, QItemSelectionModel::ClearAndSelect);
}

void SwitchPage(DialogObject& obj, int id, TabControl* tab, int index) {
  ControlRecord* rec = obj.control(id);
  if (!rec) return;
  if (tab->shownPage) tab->shownPage->hide();
  tab->shownPage = nullptr;
  if (index >= 0 && index < static_cast<int>(rec->tabPages.size())) {
    if (DialogObject* page = DlgObjectOf(rec->tabPages[index]); page && page->window()) {
      tab->fitPage(page->window());
      page->window()->show();
      page->window()->raise();
      tab->shownPage = page->window();
    }
  }
  rec->current = index + 1;
}

// A label's "&" marks its access key, which moves the focus to the control
// after it in the template (the field it names); a label without such a
// control shows its text without the marker.
void GiveLabelsTheirFields(DialogObject& obj) {
  const auto& controls = obj.controls;
  for (std::size_t i = 0; i < controls.size(); ++i) {
    if (controls[i].cls != ControlClass::Static) continue;
    auto* label = qobject_cast<QLabel*>(obj.widget(controls[i].id));
    if (!label || !label->text().contains('&')) continue;
    QWidget* field = nullptr;
    for (std::size_t j = i + 1; j < controls.size() && !field; ++j) {
      const ControlClass c = controls[j].cls;
      if (c == ControlClass::Static || c == ControlClass::GroupBox || c == ControlClass::Picture) continue;
      field = obj.widget(controls[j].id);
    }
    if (field) {
      label->setBuddy(field);
    } else {
      QString shown = label->text();
      shown.replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove('&').replace('\x01', '&');
      label->setText(shown);
    }
  }
}

// A check box, or a button that stays down (push-like): its click keeps
// its state in the record.
QWidget* MakeCheckBox(DialogObject& obj, ControlRecord& rec, QWidget* client) {
  DialogObject* o = &obj;
  const int id = rec.id;
  QAbstractButton* b = nullptr;
  if (rec.pushLike) {
    auto* toggle = new QPushButton(Q(rec.text), client);
    toggle->setCheckable(true);
    b = toggle;
  } else {
    b = new QCheckBox(Q(rec.text), client);
  }
  Keep(obj, QObject::connect(b, &QAbstractButton::clicked, b, [o, id](bool on) {
    if (o->impl->applying) return;
    if (auto* r = o->control(id)) r->current = on ? 1 : 0;
    Raise(*o, id, dlg_click);
  }));
  return b;
}

// A radio button: its click checks it and unchecks its group.
QWidget* MakeRadioButton(DialogObject& obj, ControlRecord& rec, QWidget* client) {
  DialogObject* o = &obj;
  const int id = rec.id;
  auto* b = new QRadioButton(Q(rec.text), client);
  b->setAutoExclusive(false);
  Keep(obj, QObject::connect(b, &QRadioButton::clicked, b, [o, id](bool) {
    if (o->impl->applying) return;
    DLGPUTLOGICAL(*o, id, true);  // checks it and unchecks its group
    Raise(*o, id, dlg_click);
  }));
  return b;
}

// A field of one line or of many: each change keeps the text in the record.
QWidget* MakeEdit(DialogObject& obj, ControlRecord& rec, QWidget* client) {
  DialogObject* o = &obj;
  const int id = rec.id;
  QWidget* w;
  if (rec.multiline) {
    auto* e = new QPlainTextEdit(client);
    e->setReadOnly(rec.readOnly);
    // Shown texts (reports, files) keep their lines; typed ones wrap.
    if (rec.readOnly) e->setLineWrapMode(QPlainTextEdit::NoWrap);
    Keep(obj, QObject::connect(e, &QPlainTextEdit::textChanged, e, [o, id, e] {
      if (o->impl->applying) return;
      if (auto* r = o->control(id)) r->text = ToRecordLines(e->toPlainText());
      Raise(*o, id, dlg_change);
    }));
    w = e;
  } else {
    auto* e = new QLineEdit(client);
    e->setReadOnly(rec.readOnly);
    Keep(obj, QObject::connect(e, &QLineEdit::textChanged, e, [o, id](const QString& t) {
      if (o->impl->applying) return;
      if (auto* r = o->control(id)) r->text = TypedBytes(t);
      Raise(*o, id, dlg_change);
    }));
    w = e;
  }
  Watch(obj, w, new FocusWatch(obj, id, w));
  return w;
}

// A list: a view over the record's items (no data of its own) or a list
// widget holding them; selection and double-click are raised.
QWidget* MakeListBox(DialogObject& obj, ControlRecord& rec, QWidget* client) {
  DialogObject* o = &obj;
  const int id = rec.id;
  if (rec.noData) {
    auto* v = new SourceListView(client);
    v->setUniformItemSizes(true);  // no row is measured before it is shown
    v->setModel(new ListItemsModel(obj, id, v));
    v->setSelectionMode(rec.multiSelect ? QAbstractItemView::ExtendedSelection
                                        : QAbstractItemView::SingleSelection);
    Keep(obj, QObject::connect(v->selectionModel(), &QItemSelectionModel::selectionChanged, v, [o, id, v] {
      if (o->impl->applying) return;
      SyncListSelection(*o, id, v);
      Raise(*o, id, dlg_selchange);
    }));
    Keep(obj, QObject::connect(v, &QAbstractItemView::doubleClicked, v,
                               [o, id](const QModelIndex&) { Raise(*o, id, dlg_doubleclick); }));
    return v;
  }
  auto* l = new QListWidget(client);
  l->setUniformItemSizes(true);  // a long list is not measured row by row
  l->setSelectionMode(rec.multiSelect ? QAbstractItemView::ExtendedSelection
                                      : QAbstractItemView::SingleSelection);
  Keep(obj, QObject::connect(l, &QListWidget::itemSelectionChanged, l, [o, id, l] {
    if (o->impl->applying) return;
    SyncListSelection(*o, id, l);
    Raise(*o, id, dlg_selchange);
  }));
  Keep(obj, QObject::connect(l, &QListWidget::itemDoubleClicked, l, [o, id](QListWidgetItem*) {
    Raise(*o, id, dlg_doubleclick);
  }));
  return l;
}

// A drop-down list, or a combo box whose typed text is kept as well.
QWidget* MakeComboBox(DialogObject& obj, ControlRecord& rec, QWidget* client) {
  DialogObject* o = &obj;
  const int id = rec.id;
  auto* c = new QComboBox(client);
  c->setEditable(rec.cls == ControlClass::ComboBox);
  Keep(obj, QObject::connect(c, &QComboBox::activated, c, [o, id, c](int i) {
    if (o->impl->applying) return;
    if (auto* r = o->control(id)) {
      r->current = i + 1;
      r->text = S(c->itemText(i));
    }
    Raise(*o, id, dlg_selchange);
  }));
  if (c->isEditable()) {
    Keep(obj, QObject::connect(c, &QComboBox::editTextChanged, c, [o, id](const QString& t) {
      if (o->impl->applying) return;
      if (auto* r = o->control(id)) r->text = S(t);
      Raise(*o, id, dlg_change);
    }));
    Watch(obj, c->lineEdit(), new FocusWatch(obj, id, c));
  }
  return c;
}

// Keeps the position W's CHANGED signal gives in the record of control ID,
// and raises the change.
template <typename Widget, typename Signal>
void KeepPosition(DialogObject& obj, int id, Widget* w, Signal changed) {
  DialogObject* o = &obj;
  Keep(obj, QObject::connect(w, changed, w, [o, id](int v) {
    if (o->impl->applying) return;
    if (auto* r = o->control(id)) r->position = v;
    Raise(*o, id, dlg_change);
  }));
}

// A scroll bar or a slider: its position kept in the record.
QWidget* MakeSlider(DialogObject& obj, ControlRecord& rec, QWidget* client) {
  QAbstractSlider* s;
  Qt::Orientation orient = rec.vertical ? Qt::Vertical : Qt::Horizontal;
  if (rec.cls == ControlClass::ScrollBar) s = new QScrollBar(orient, client);
  else s = new QSlider(orient, client);
  KeepPosition(obj, rec.id, s, &QAbstractSlider::valueChanged);
  return s;
}

// A spin box: its value kept in the record.
QWidget* MakeSpin(DialogObject& obj, ControlRecord& rec, QWidget* client) {
  auto* s = new QSpinBox(client);
  KeepPosition(obj, rec.id, s, &QSpinBox::valueChanged);
  return s;
}

// A tab control: a switch shows the page chosen.
QWidget* MakeTab(DialogObject& obj, ControlRecord& rec, QWidget* client) {
  DialogObject* o = &obj;
  const int id = rec.id;
  auto* t = new TabControl(client);
  Keep(obj, QObject::connect(t->bar(), &QTabBar::currentChanged, t, [o, id, t](int i) {
    if (o->impl->applying) return;
    SwitchPage(*o, id, t, i);
    Raise(*o, id, dlg_selchange);
  }));
  return t;
}

QWidget* MakeWidget(DialogObject& obj, ControlRecord& rec, QWidget* client) {
  DialogObject* o = &obj;
  const int id = rec.id;
  switch (rec.cls) {
    case ControlClass::PushButton: {
      auto* b = new QPushButton(Q(rec.text), client);
      b->setAutoDefault(false);
      b->setDefault(rec.defaultButton);
      Keep(obj, QObject::connect(b, &QPushButton::clicked, b, [o, id] { Raise(*o, id, dlg_click); }));
      return b;
    }
    case ControlClass::CheckBox:
      return MakeCheckBox(obj, rec, client);
    case ControlClass::RadioButton:
      return MakeRadioButton(obj, rec, client);
    case ControlClass::Edit:
      return MakeEdit(obj, rec, client);
    case ControlClass::Static: {
      auto* l = new QLabel(Q(rec.text), client);
      // A framed static reads like a field: its line stands in the middle
      // (at the top, the frame's indent would push it half an "x" lower).
      const Qt::Alignment across = rec.centred ? Qt::AlignHCenter : Qt::AlignLeft;
      l->setAlignment(across | (rec.border && !rec.multiline ? Qt::AlignVCenter : Qt::AlignTop));
      if (rec.border) l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
      l->setWordWrap(rec.multiline);
      return l;
    }
    case ControlClass::Picture: {
      auto* l = new QLabel(client);
      l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      l->setFrameStyle(rec.border ? (QFrame::Panel | QFrame::Sunken) : QFrame::NoFrame);
      l->setAutoFillBackground(true);
      return l;
    }
    case ControlClass::GroupBox:
      return new QGroupBox(Q(rec.text), client);
    case ControlClass::ListBox:
      return MakeListBox(obj, rec, client);
    case ControlClass::ComboBox:
    case ControlClass::DropDownList:
      return MakeComboBox(obj, rec, client);
    case ControlClass::ScrollBar:
    case ControlClass::Slider:
      return MakeSlider(obj, rec, client);
    case ControlClass::Spin:
      return MakeSpin(obj, rec, client);
    case ControlClass::Progress: {
      auto* p = new QProgressBar(client);
      p->setTextVisible(false);
      return p;
    }
    case ControlClass::Tab:
      return MakeTab(obj, rec, client);
    case ControlClass::ListView: {
      auto* v = new QTreeWidget(client);
      v->setRootIsDecorated(false);
      v->setColumnCount(0);
      v->setSelectionMode(QAbstractItemView::SingleSelection);
      return v;
    }
  }
  return nullptr;
}

void BuildMenu(DialogObject& obj, const DialogTemplate& t, QWidget* window) {
  if (t.menu.empty()) return;
  auto* bar = new QMenuBar(window);
  obj.impl->menuBar = bar;
  std::vector<QMenu*> stack;
  DialogObject* o = &obj;
  for (const MenuEntry& e : t.menu) {
    switch (e.kind) {
      case MenuEntry::Menu:
        stack.clear();
        stack.push_back(bar->addMenu(Q(e.text)));
        break;
      case MenuEntry::Popup:
        if (!stack.empty()) stack.push_back(stack.back()->addMenu(Q(e.text)));
        break;
      case MenuEntry::Item: {
        QAction* a = stack.empty() ? bar->addAction(Q(e.text)) : stack.back()->addAction(Q(e.text));
        const int id = e.id;
        // The check mark of an item is the program's: Qt's own flip of a
        // checkable item is undone before the command runs, which sets the
        // mark as it decides (a refused command leaves it as it was).
        Keep(obj, QObject::connect(a, &QAction::triggered, a, [o, id, a](bool checked) {
          if (a->isCheckable()) {
            const QSignalBlocker quiet(a);
            a->setChecked(!checked);
          }
          DLGSENDEVENT(*o, id, dlg_click);
        }));
        obj.impl->actions[id] = a;
        break;
      }
      case MenuEntry::Separator:
        if (!stack.empty()) stack.back()->addSeparator();
        break;
      case MenuEntry::End:
        if (!stack.empty()) stack.pop_back();
        break;
    }
  }
}

}  // namespace

// ---- TabControl ----

TabControl::TabControl(QWidget* parent) : QWidget(parent), bar_(new QTabBar(this)) {
  bar_->setExpanding(false);
  bar_->setUsesScrollButtons(true);
  bar_->setDrawBase(false);
  // The standard keys of a tab widget step through the pages (wrapping), so
  // tabs scrolled out of the bar stay within reach of the keyboard.
  auto step = [this](int by) {
    const int n = bar_->count();
    if (n > 0) bar_->setCurrentIndex(((bar_->currentIndex() + by) % n + n) % n);
  };
  connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Tab), this), &QShortcut::activated, this, [step] { step(1); });
  for (const QKeySequence& key : {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab)})
    connect(new QShortcut(key, this), &QShortcut::activated, this, [step] { step(-1); });
}

QRect TabControl::displayArea() const {
  const int top = bar_->sizeHint().height();
  return QRect(2, top + 2, std::max(0, width() - 4), std::max(0, height() - top - 4));
}

void TabControl::fitPage(QWidget* page) const { page->setGeometry(displayArea()); }

void TabControl::resizeEvent(QResizeEvent*) {
  bar_->setGeometry(0, 0, width(), bar_->sizeHint().height());
  if (shownPage) fitPage(shownPage);
}

void TabControl::paintEvent(QPaintEvent*) {
  QPainter p(this);
  QStyleOptionTabWidgetFrame opt;
  opt.initFrom(this);
  opt.rect = QRect(0, bar_->sizeHint().height(), width(), height() - bar_->sizeHint().height());
  style()->drawPrimitive(QStyle::PE_FrameTabWidget, &opt, &p, this);
}

// ---- DialogWindow ----

DialogWindow::DialogWindow(DialogObject& object, QWidget* parent, bool child)
    : QDialog(parent), object_(object), page_(child) {
  if (child) {
    setWindowFlags(Qt::Widget);
  } else if (object.noCaption) {
    // A window without caption is the splash: it stays above the main window
    // that comes up behind it.
    setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  } else {
    Qt::WindowFlags f = Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
    if (object.resizable) f |= Qt::WindowMinMaxButtonsHint;
    setWindowFlags(f);
  }
  setSizeGripEnabled(object.resizable && !child);
}

void DialogWindow::closeEvent(QCloseEvent* e) {
  if (ending || detached) {
    e->accept();
    return;
  }
  // The close box acts as the button 2.
  e->ignore();
  DLGSENDEVENT(object_, 2, dlg_click);
}

void DialogWindow::reject() {
  if (ending || detached) {
    QDialog::reject();
    return;
  }
  // Escape on a page, or on a window with a menu (the main window), does
  // nothing: only its close box ends the program.
  if (page_ || object_.impl->menuBar) return;
  DLGSENDEVENT(object_, 2, dlg_click);
}

void DialogWindow::resizeEvent(QResizeEvent* e) {
  QDialog::resizeEvent(e);
  if (!detached && object_.sizeHandler && object_.impl->applying == 0)
    object_.sizeHandler(object_, object_.templateId, dlg_resized);
}

// The client area also changes size within an unchanged window: the tool and
// status bars take their room when the window is first shown. The size
// handler hears of that too, or the pages keep a layout made for a taller
// client and their bottom rows end up under the status bar.
bool DialogWindow::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::Resize && watched == object_.impl->client.data() && !detached && object_.sizeHandler &&
      object_.impl->applying == 0)
    object_.sizeHandler(object_, object_.templateId, dlg_resized);
  return QDialog::eventFilter(watched, e);
}

// ---- Window creation ----

void ApplyControl(DialogObject& obj, int id) {
  ControlRecord* rec = obj.control(id);
  if (!rec) return;
  auto it = obj.impl->widgets.find(id);
  if (it == obj.impl->widgets.end() || !it->second) return;
  QWidget* w = it->second;
  Applying guard(*obj.impl);
  w->setEnabled(rec->enabled);
  switch (rec->cls) {
    case ControlClass::PushButton:
    case ControlClass::GroupBox:
      if (auto* b = qobject_cast<QAbstractButton*>(w)) b->setText(Shown(rec->text));
      if (auto* g = qobject_cast<QGroupBox*>(w)) g->setTitle(Shown(rec->text));
      break;
    case ControlClass::CheckBox:
    case ControlClass::RadioButton: {
      auto* b = static_cast<QAbstractButton*>(w);
      b->setText(Q(rec->text));
      b->setChecked(rec->current != 0);
      break;
    }
    case ControlClass::Edit:
      if (auto* e = qobject_cast<QLineEdit*>(w)) {
        if (const QString shown = EditedText(rec->text); e->text() != shown) e->setText(shown);
      } else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) {
        if (rec->readOnly) {
          // A text only shown (a report): its paths as the system names them.
          QString shown = Shown(rec->text);
          shown.remove(QLatin1Char('\r'));
          if (p->toPlainText() != shown) p->setPlainText(shown);
        } else if (p->toPlainText() != ToShownLines(rec->text)) {
          p->setPlainText(ToShownLines(rec->text));
        }
      }
      break;
    case ControlClass::Static:
      static_cast<QLabel*>(w)->setText(Shown(rec->text));
      break;
    case ControlClass::Picture:
      break;
    case ControlClass::ListBox: {
      if (rec->noData) {
        ShowListSelection(static_cast<QListView*>(w), *rec);
        break;
      }
      auto* l = static_cast<QListWidget*>(w);
      const int n = static_cast<int>(rec->items.size());
      if (l->count() > n) l->clear();
      const int kept = l->count();
      for (int i = 0; i < kept; ++i)
        if (const QString shown = Shown(rec->items[i]); l->item(i)->text() != shown) l->item(i)->setText(shown);
      if (kept < n) {
        // The appended items in one insertion: one by one, a list of a large
        // case's thousands of rows is laid out again for each.
        QStringList appended;
        appended.reserve(n - kept);
        for (int i = kept; i < n; ++i) appended.append(Shown(rec->items[i]));
        l->addItems(appended);
      }
      ShowListSelection(l, *rec);
      break;
    }
    case ControlClass::ComboBox:
    case ControlClass::DropDownList: {
      auto* c = static_cast<QComboBox*>(w);
      bool same = c->count() == static_cast<int>(rec->items.size());
      for (int i = 0; same && i < c->count(); ++i) same = S(c->itemText(i)) == rec->items[i];
      if (!same) {
        c->clear();
        for (const auto& s : rec->items) c->addItem(Q(s));
      }
      c->setCurrentIndex(rec->current - 1);
      if (c->isEditable()) c->setEditText(Q(rec->text));
      break;
    }
    case ControlClass::ScrollBar:
    case ControlClass::Slider: {
      auto* s = static_cast<QAbstractSlider*>(w);
      s->setRange(rec->minimum, rec->maximum);
      s->setPageStep(rec->pagestep);
      s->setSingleStep(rec->linestep);
      s->setValue(rec->position);
      break;
    }
    case ControlClass::Spin: {
      auto* s = static_cast<QSpinBox*>(w);
      s->setRange(std::min(rec->minimum, rec->maximum), std::max(rec->minimum, rec->maximum));
      s->setValue(rec->position);
      break;
    }
    case ControlClass::Progress: {
      auto* p = static_cast<QProgressBar*>(w);
      p->setRange(rec->minimum, rec->maximum);
      p->setValue(rec->position);
      break;
    }
    case ControlClass::Tab: {
      auto* t = static_cast<TabControl*>(w);
      while (t->bar()->count() > static_cast<int>(rec->items.size())) t->bar()->removeTab(t->bar()->count() - 1);
      while (t->bar()->count() < static_cast<int>(rec->items.size())) t->bar()->addTab(QString());
      for (int i = 0; i < t->bar()->count(); ++i) t->bar()->setTabText(i, Q(rec->items[i]));
      int want = rec->current - 1;
      if (want >= 0 && want < t->bar()->count()) {
        t->bar()->setCurrentIndex(want);
        // The page shown follows the current tab (no handler call).
        DialogObject* page = want < static_cast<int>(rec->tabPages.size()) ? DlgObjectOf(rec->tabPages[want]) : nullptr;
        if (!page || page->window() != t->shownPage) SwitchPage(obj, id, t, want);
      }
      break;
    }
    case ControlClass::ListView:
      break;
  }
  w->setVisible(rec->visible);
}

DialogWindow* CreateDialogWindow(DialogObject& obj, QWidget* parent, bool child, bool opened) {
  const DialogTemplate* t = LoadedTemplate(obj.templateId);
  auto* win = new DialogWindow(obj, parent, child);
  win->setAttribute(Qt::WA_DeleteOnClose, false);
  obj.impl->window = win;
  obj.impl->widgets.clear();
  obj.impl->actions.clear();
  {
    Applying guard(*obj.impl);
    win->setWindowTitle(Shown(obj.caption));
    auto* layout = new QVBoxLayout(win);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    obj.impl->layout = layout;
    if (t) BuildMenu(obj, *t, win);
    if (obj.impl->menuBar) layout->setMenuBar(obj.impl->menuBar);
    auto* client = new QWidget(win);
    client->setMinimumSize(0, 0);
    layout->addWidget(client, 1);
    obj.impl->client = client;
    client->installEventFilter(win);
    for (auto& rec : obj.controls) {
      QWidget* w = MakeWidget(obj, rec, client);
      if (!w) continue;
      w->setProperty("dlgId", rec.id);
      w->setGeometry(rec.x, rec.y, rec.w, rec.h);
      if (rec.cls == ControlClass::GroupBox) w->lower();
      obj.impl->widgets[rec.id] = w;
    }
    for (auto& rec : obj.controls) ApplyControl(obj, rec.id);
    GiveLabelsTheirFields(obj);
    int menuHeight = obj.impl->menuBar ? obj.impl->menuBar->sizeHint().height() : 0;
    win->resize(obj.width, obj.height + menuHeight);
  }
  if (opened && obj.dialogHandler) obj.dialogHandler(obj, obj.templateId, dlg_opened);
  return win;
}

void ApplyListSelection(DialogObject& obj, int id) {
  ControlRecord* rec = obj.control(id);
  auto* l = qobject_cast<QListWidget*>(obj.widget(id));
  // Items the window does not hold yet go the whole way.
  if (!rec || !l || rec->noData || l->count() != static_cast<int>(rec->items.size())) {
    ApplyControl(obj, id);
    return;
  }
  Applying guard(*obj.impl);
  l->setEnabled(rec->enabled);
  ShowListSelection(l, *rec);
  l->setVisible(rec->visible);
}

void ApplyItem(DialogObject& obj, int id, int n) {
  ControlRecord* rec = obj.control(id);
  QWidget* w = obj.widget(id);
  if (!rec || !w || n < 1 || n > static_cast<int>(rec->items.size())) return;
  Applying guard(*obj.impl);
  const QString text = Shown(rec->items[n - 1]);
  if (auto* l = qobject_cast<QListWidget*>(w)) {
    if (l->count() == n - 1) l->addItem(text);
    else if (n <= l->count()) l->item(n - 1)->setText(text);
    else ApplyControl(obj, id);
  } else if (auto* c = qobject_cast<QComboBox*>(w)) {
    if (c->count() == n - 1) c->addItem(text);
    else if (n <= c->count()) c->setItemText(n - 1, text);
    else ApplyControl(obj, id);
  }
}

void ShowListItems(DialogObject& obj, int id) {
  auto* list = qobject_cast<QListView*>(obj.widget(id));
  auto* model = list ? dynamic_cast<ListItemsModel*>(list->model()) : nullptr;
  if (!model) return;
  // The row at the top stays there, as in a list whose items are replaced
  // one by one (a reload after a run must not throw the reader back).
  const int top = list->indexAt(QPoint(1, 1)).row();
  {
    Applying guard(*obj.impl);
    model->reload();
  }
  ApplyControl(obj, id);
  if (top > 0 && model->rowCount() > 0)
    list->scrollTo(model->index(std::min(top, model->rowCount() - 1), 0), QAbstractItemView::PositionAtTop);
}

void DetachWindow(DialogObject& obj) {
  if (obj.impl->window) obj.impl->window->detached = true;
  for (auto& c : obj.impl->connections) QObject::disconnect(c);
  obj.impl->connections.clear();
  for (auto& w : obj.impl->watchers) delete w.data();
  obj.impl->watchers.clear();
}

void EndDialog(DialogObject& obj) {
  DialogWindow* win = obj.impl->window;
  if (!win) return;
  if (obj.impl->modal) {
    win->ending = true;
    win->done(obj.exitCode);
    return;
  }
  // Modeless: the values are in the records already; destroy the window.
  if (obj.dialogHandler) obj.dialogHandler(obj, obj.templateId, dlg_closed);
  win->ending = true;
  DetachWindow(obj);
  obj.impl->window = nullptr;
  obj.impl->widgets.clear();
  obj.impl->actions.clear();
  obj.impl->dying = win;
  win->hide();
  win->deleteLater();
}

}  // namespace solvarion::ui
