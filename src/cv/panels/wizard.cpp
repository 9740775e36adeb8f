// The wizard frames: their windows, picture column and action buttons, the
// navigation between pages, the end events, and the page areas.
#include "cv/panels/wizard.h"

#include <cstdio>
#include <cstdlib>

#include "base/low/vocabulary.h"
#include "base/render/objects/tyrnregistry.h"
#include "cv/app/appevents.h"
#include "gearkit/iconmanager.h"
#include "wux/display.h"
#include "wux/drawcontext.h"
#include "wux/element.h"
#include "wux/image.h"
#include "wux/parent.h"
#include "wux/pixmap.h"
#include "wux/resources.h"
#include "wux/win/winmain.h"
#include "wux/window.h"
#include "wux/yxt/yxthelp.h"

// Leads the user through dialog pages one at a time, in two frames built on the same helpers. A
// page made with a frame as its owner adds itself to that frame's list, so construction order is
// display order. ShowCurrentPanel starts the run: it sets current from index and derives the
// button states from the list. The buttons reach Next and Back through static callbacks, which
// hide the current page, move index and call ShowCurrentPanel again. Finish and Cancel lead to
// End, which pops the window down and sends the event the owner acts on.
const char* const kMergeWizardHelpTopic = "Vezide_Rozezi|Tools_File_Merge_Wizard";

namespace {

// Mergewiz adds its help callback under this code too, so it must stay the one the action buttons
// are made with.
const int kSelectCode = 213;
const int kCloseRequestCode = 215;
// The size the picture column starts with; SetImage resizes it to the picture once there is one.
const int kPictureXSize = 100;
const int kPictureYSize = 300;

// Without an element, or when it has no display, the default display decides; with no display at
// all the indent is 3.
int StandardSpacing(WUXElement* element) {
  WUXDisplay* display = element ? element->GetDisplay() : nullptr;
  if (!display) display = WUXDisplay::GetDefaultDisplay();
  return display ? display->GetIndent() : 3;
}

// Every toolkit message already waiting, so that the page shows at once;
// bounded, as a busy server could keep the queue from ever running dry.
void DrainToolkitEvents() {
  for (int i = 0; i < 100000 && WUXProcessEvent(); ++i) {
  }
}

// The five action buttons, in the order the user reads them; the hint is
// only given to Cancel.
struct ActionButtons {
  WUXElement* back;
  WUXElement* next;
  WUXElement* finish;
  WUXElement* cancel;
  WUXElement* help;
};

// The target must be the frame itself, as the static callbacks cast the event's target back to it.
// Help gets no callback here; Mergewiz adds its own afterwards.
ActionButtons AddActionButtons(WUXWindow* window, XOMEvObject* target, XOMEventCallback back, XOMEventCallback next,
                               XOMEventCallback finish, XOMEventCallback cancel, const char* cancelHint) {
  ActionButtons b{};
  b.back = window->AddActionButton("PreviousB", wuxText, "@Back_Arrow:< Back", wuxCallbackCode, kSelectCode,
                                   wuxCallbackFunction, back, wuxCallbackTarget, target, wuxEnd);
  b.next = window->AddActionButton("NextB", wuxText, "@Next_Arrow:Next >", wuxCallbackCode, kSelectCode,
                                   wuxCallbackFunction, next, wuxCallbackTarget, target, wuxEnd);
  b.finish = window->AddActionButton("FinishB", wuxText, "@@Finish", wuxCallbackCode, kSelectCode, wuxCallbackFunction,
                                     finish, wuxCallbackTarget, target, wuxEnd);
  if (cancelHint)
    b.cancel = window->AddActionButton("CancelB", wuxText, "@@Cancel", wuxHintText, cancelHint, wuxCallbackCode,
                                       kSelectCode, wuxCallbackFunction, cancel, wuxCallbackTarget, target, wuxEnd);
  else
    b.cancel = window->AddActionButton("CancelB", wuxText, "@@Cancel", wuxCallbackCode, kSelectCode,
                                       wuxCallbackFunction, cancel, wuxCallbackTarget, target, wuxEnd);
  b.help = window->AddActionButton("HelpB", wuxText, "@@Help", wuxEnd);
  // The close box runs the same callback as Cancel, so the owner hears of both in one way.
  window->AddCallback(kCloseRequestCode, cancel, EvImmediate, target, nullptr);
  return b;
}

// Next where a page follows, Back past the first page, Finish on the last.
void SetNavigation(const ActionButtons& b, int index, int hasNext) {
  // With three pages, index 0 gives Next alone, index 1 gives Next and Back, and index 2 gives
  // Back and Finish. A wizard without pages has no next one either, so Finish is then enabled.
  if (b.next) b.next->SetSensitive(hasNext);
  if (b.back) b.back->SetSensitive(index > 0);
  if (b.finish) b.finish->SetSensitive(!hasNext);
}

void PopupModal(WUXWindow* window) {
  if (window) window->Popup(1, static_cast<const WUXArray*>(nullptr));
}

// End has often popped the window down before the destructor comes here, hence the test.
void PopdownIfShown(WUXWindow* window) {
  if (window && window->IsShowing()) window->Popdown();
}

// The page's area, hidden until the page is shown.
WUXArea* MakePageArea(WUXWindow* window, const char* pageName, WUXElement* besides, int spacing) {
  char name[300];
  // The area is named after the page with an A appended; a name too long for the buffer is cut,
  // not overrun.
  std::snprintf(name, sizeof name, "%sA", pageName ? pageName : "");
  WUXArea* area;
  if (besides)
    area = new WUXArea(window, name, wuxLeftAttach, besides, wuxXOff, spacing, wuxRightStretch, 1, wuxBottomStretch, 1,
                       wuxEnd);
  else
    area = new WUXArea(window, name, wuxRightStretch, 1, wuxBottomStretch, 1, wuxEnd);
  area->SetVisible(0);
  return area;
}

// The topic travels as the callback's user data, so it must stay valid as long as the button can
// be pressed; the constant does.
void ShowHelpTopicCB(XOMEvent* event) { YXTShowHelp(static_cast<const char*>(event->GetUserData())); }

}  // namespace

// ---------------------------------------------------------------- pages list

void WizardPageList::Add(XOMObject* page) {
  pages.Pack();
  pages.Add(page);
}

void WizardPageList::Remove(XOMObject* page) {
  // Packing after the removal closes the gap, so that the page after index i is again at i + 1,
  // which After and the frames' index rely on.
  pages.Remove(page);
  pages.Pack();
}

// The result serves as an exclusive bound: with a count of 3, At(2) is the last page and At(3) is
// null.
int WizardPageList::Count() const { return const_cast<XOMArray&>(pages).GetMaxIndex(); }

XOMObject* WizardPageList::At(int i) const { return i >= 0 && i < Count() ? pages[i] : nullptr; }

XOMObject* WizardPageList::After(XOMObject* page) const {
  // For pages A, B and C, After(B) finds 1 and returns At(2), which is C; After(C) asks for At(3)
  // and gets null.
  const int at = page ? pages.GetIndex(page) : -1;
  return at >= 0 ? At(at + 1) : nullptr;
}

void WizardPageList::Release(void (*forget)(XOMObject* page)) {
  for (int i = 0; i < Count(); ++i)
    if (pages[i]) forget(pages[i]);
  pages.Empty();
}

// ---------------------------------------------------------------- Wizard

Wizard::Wizard(WUXParent* parent, const char* title, const char* pictureName, const XOMColor* background)
    : TYRNObject(nullptr, "Wizard"), pictureBackground(background ? *background : XOMColor(130, 254, 68)) {
  mcRegisterTYRNClass("Wizard", "TYRNObject", nullptr);
  window = new WUXWindow(parent, "wizardW", wuxTitle, title ? title : "", wuxResizable, 0, wuxMargin, 0, wuxEnd);
  rootArea = new WUXArea(window, "RootA", wuxEnd);
  imageArea = new WUXArea(rootArea, "ImgA", wuxEnd);
  if (pictureName)
    pixmap = new WUXPixmap(imageArea, "PixmapP", wuxXSize, kPictureXSize, wuxYSize, kPictureYSize, wuxBackground,
                           &pictureBackground, wuxEnd);
  const ActionButtons b = AddActionButtons(window, this, BackCB, NextCB, FinishCB, CancelCB, nullptr);
  backButton = b.back;
  nextButton = b.next;
  finishButton = b.finish;
  cancelButton = b.cancel;
  helpButton = b.help;
  // Comes last because SetImage resizes the pixmap, which must exist by then.
  if (pictureName) SetImageByName(pictureName);
}

Wizard::~Wizard() {
  delete image;
  image = nullptr;
  // WizardPageList knows pages as plain objects; the cast holds because AddPanel takes nothing but
  // a WizardPanel.
  pages.Release([](XOMObject* page) { static_cast<WizardPanel*>(page)->wizard = nullptr; });
  if (window) {
    // The window outlives this object until the dispatcher deletes it, so the close-box callback
    // that targets the wizard must come off first.
    window->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
    PopdownIfShown(window);
    // Wizards usually go from inside one of their own buttons' callbacks:
    // the button must outlive that callback, so the window is deleted in a
    // later round of the dispatcher.
    window->Destroy();
    window = nullptr;
  }
}

void Wizard::AddPanel(WizardPanel* page) { pages.Add(page); }

void Wizard::RemovePanel(WizardPanel* page) {
  pages.Remove(page);
  // Next and Back do nothing while current is null. index keeps its value, so the next
  // ShowCurrentPanel takes the page now at that position.
  if (current == page) current = nullptr;
}

WizardPanel* Wizard::GetPanel(int i) const { return static_cast<WizardPanel*>(pages.At(i)); }

int Wizard::GetPanelCount() const { return pages.Count(); }

WizardPanel* Wizard::GetFirstPanel() const { return GetPanel(0); }

WizardPanel* Wizard::GetNextPanel(WizardPanel* page) const { return static_cast<WizardPanel*>(pages.After(page)); }

void Wizard::SetImage(WUXImage* picture) {
  // Setting the picture already held must stop here, or the delete below would free the one about
  // to be kept.
  if (picture == image) return;
  delete image;
  image = picture;
  if (image && pixmap) pixmap->Resize(image->GetXSize(), image->GetYSize());
}

void Wizard::SetImageByName(const char* name) {
  if (name) SetImage(PrepareIcon(name));
}

void Wizard::ShowCurrentPanel() {
  // index is -1 until the first showing, which therefore begins with the first page, unless
  // SetIndex chose another.
  if (index == -1) index = 0;
  // Past the end of the list this gives null; the window still pops up, with no page shown. Hiding
  // the former page is left to the caller, as Next and Back do.
  current = GetPanel(index);
  SetNavigation(ActionButtons{backButton, nextButton, finishButton, cancelButton, helpButton}, index,
                current && GetNextPanel(current) != nullptr);
  PopupModal(window);
  // Runs after the popup and before the drawing, since the picture can be drawn only once the
  // pixmap is realized.
  DrainToolkitEvents();
  if (image && pixmap && pixmap->IsRealized()) {
    WUXDrawContext context(pixmap, wuxEnd);
    context.DrawImage(image, 0, 0, 0, 0, image->GetXSize(), image->GetYSize());
  }
  // Tested again here because the events handled above may have changed current, for instance
  // through RemovePanel.
  if (current) current->Show();
}

void Wizard::Next() {
  if (!current || !GetNextPanel(current)) return;
  // Asked while the page is still visible, so a refusal leaves the page, index and buttons as they
  // were.
  if (!current->CanLeave()) return;
  current->Hide();
  ++index;
  ShowCurrentPanel();
}

void Wizard::Back() {
  if (index <= 0 || !current) return;
  // Going back asks the page as well, so a page that refuses to be left holds the user in both
  // directions.
  if (!current->CanLeave()) return;
  current->Hide();
  --index;
  ShowCurrentPanel();
}

// Only the value 1 means cancelled; any other value, 2 for instance, sends the terminate event.
void Wizard::End(int cancelled) {
  PopdownIfShown(window);
  // The owner may destroy the wizard while it handles the event: nothing
  // of it is touched after the send.
  if (cancelled == 1)
    SendEvent(new WIZCancelEvent(this));
  else
    SendEvent(new WIZTerminateEvent(this));
}

// These forward to virtual methods, so a derived wizard can change a step without replacing the
// button callbacks.
void Wizard::NextCB(XOMEvent* event) { static_cast<Wizard*>(event->GetTarget())->Next(); }
void Wizard::BackCB(XOMEvent* event) { static_cast<Wizard*>(event->GetTarget())->Back(); }
void Wizard::CancelCB(XOMEvent* event) { static_cast<Wizard*>(event->GetTarget())->End(1); }

void Wizard::FinishCB(XOMEvent* event) {
  auto* wizard = static_cast<Wizard*>(event->GetTarget());
  // A 0 from CanFinish leaves the wizard open on its page. Code that calls End(0) directly skips
  // this check.
  if (wizard->CanFinish()) wizard->End(0);
}

// ---------------------------------------------------------------- pages

WizardPanel::WizardPanel(Wizard* owner, const char* name)
    : TYRNObject(owner, name), wizard(owner), pageName(IMPCopyText(name ? name : "")) {
  mcRegisterTYRNClass("WizardPanel", "TYRNObject", nullptr);
  // Without an owner the page gets no area and joins no list; Show, Hide and GetWindow allow for
  // the null area.
  if (!wizard) return;
  WUXElement* besides = wizard->GetImageArea();
  // The gap to the picture column is twice the display's indent, so 6 when the fallback of 3
  // applies.
  area = MakePageArea(wizard->GetWindow(), pageName, besides, 2 * StandardSpacing(besides));
  wizard->AddPanel(this);
}

WizardPanel::~WizardPanel() {
  // The pointer is null if DestroyRespond or the wizard's own destructor came first, and then
  // there is nothing to leave.
  if (wizard) wizard->RemovePanel(this);
  std::free(pageName);
}

void WizardPanel::DestroyRespond() {
  if (wizard) wizard->RemovePanel(this);
  // Cleared so that the destructor does not take the page off the list a second time.
  wizard = nullptr;
  TYRNObject::DestroyRespond();
}

void WizardPanel::Show() {
  if (area) area->SetVisible(1);
}

void WizardPanel::Hide() {
  if (area) area->SetVisible(0);
}

// Goes through the area and not the wizard, so it does not depend on the wizard pointer, which may
// have been cleared.
WUXWindow* WizardPanel::GetWindow() const { return area ? area->GetWindow() : nullptr; }

// ---------------------------------------------------------------- Mergewiz

Mergewiz::Mergewiz(WUXParent* parent, const char* title) : TYRNObject(nullptr, "Mergewiz") {
  mcRegisterTYRNClass("Mergewiz", "TYRNObject", nullptr);
  window = new WUXWindow(parent, "MergeWizW", wuxTitle, title ? title : "", wuxResizable, 0, wuxMargin, 0, wuxEnd);
  const ActionButtons b =
      AddActionButtons(window, this, BackCB, NextCB, FinishCB, CancelCB, "@DMG_Cancel:Cancel File Merge Wizard");
  backButton = b.back;
  nextButton = b.next;
  finishButton = b.finish;
  cancelButton = b.cancel;
  helpButton = b.help;
  if (helpButton)
    helpButton->AddCallback(kSelectCode, ShowHelpTopicCB, EvImmediate, this, const_cast<char*>(kMergeWizardHelpTopic));
}

Mergewiz::~Mergewiz() {
  pages.Release([](XOMObject* page) { static_cast<MergewizPanel*>(page)->wizard = nullptr; });
  if (window) {
    window->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
    PopdownIfShown(window);
    // As with the general frame, the owner may end the wizard from inside
    // a button's callback: the window goes in a later dispatcher round.
    window->Destroy();
    window = nullptr;
  }
}

void Mergewiz::AddPanel(MergewizPanel* page) { pages.Add(page); }

// The page's destructor or DestroyRespond calls this, whichever comes first while the page still
// knows its frame.
void Mergewiz::RemovePanel(MergewizPanel* page) {
  pages.Remove(page);
  if (current == page) current = nullptr;
}

MergewizPanel* Mergewiz::GetPanel(int i) const { return static_cast<MergewizPanel*>(pages.At(i)); }

MergewizPanel* Mergewiz::GetFirstPanel() const { return GetPanel(0); }

MergewizPanel* Mergewiz::GetNextPanel(MergewizPanel* page) const {
  return static_cast<MergewizPanel*>(pages.After(page));
}

// Works like the general frame's method, but has no picture to draw and so does not drain the
// event queue.
void Mergewiz::ShowCurrentPanel() {
  if (index == -1) index = 0;
  current = GetPanel(index);
  SetNavigation(ActionButtons{backButton, nextButton, finishButton, cancelButton, helpButton}, index,
                current && GetNextPanel(current) != nullptr);
  PopupModal(window);
  if (current) current->Show();
}

void Mergewiz::Next() {
  // No page is asked for leave here: a following page is the sole condition.
  if (!current || !GetNextPanel(current)) return;
  current->Hide();
  ++index;
  ShowCurrentPanel();
}

void Mergewiz::Back() {
  if (index <= 0 || !current) return;
  current->Hide();
  --index;
  ShowCurrentPanel();
}

void Mergewiz::End(int cancelled) {
  PopdownIfShown(window);
  if (cancelled == 1)
    SendEvent(new WIZCancelEvent(this));
  else
    SendEvent(new WIZTerminateEvent(this));
}

void Mergewiz::NextCB(XOMEvent* event) { static_cast<Mergewiz*>(event->GetTarget())->Next(); }
void Mergewiz::BackCB(XOMEvent* event) { static_cast<Mergewiz*>(event->GetTarget())->Back(); }
// Ends at once, as this frame has no CanFinish to ask.
void Mergewiz::FinishCB(XOMEvent* event) { static_cast<Mergewiz*>(event->GetTarget())->End(0); }
void Mergewiz::CancelCB(XOMEvent* event) { static_cast<Mergewiz*>(event->GetTarget())->End(1); }

MergewizPanel::MergewizPanel(Mergewiz* owner, const char* name)
    : TYRNObject(owner, name), wizard(owner), pageName(IMPCopyText(name ? name : "")) {
  mcRegisterTYRNClass("MergewizPanel", "TYRNObject", nullptr);
  if (!wizard) return;
  // With nothing to stand beside, the area is stretched over the window without a left attachment.
  area = MakePageArea(wizard->GetWindow(), pageName, nullptr, 0);
  wizard->AddPanel(this);
}

MergewizPanel::~MergewizPanel() {
  if (wizard) wizard->RemovePanel(this);
  std::free(pageName);
}

void MergewizPanel::DestroyRespond() {
  if (wizard) wizard->RemovePanel(this);
  // As in WizardPanel, this keeps the destructor from removing the page again.
  wizard = nullptr;
  TYRNObject::DestroyRespond();
}

void MergewizPanel::Show() {
  if (area) area->SetVisible(1);
}

void MergewizPanel::Hide() {
  if (area) area->SetVisible(0);
}
