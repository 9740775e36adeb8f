/*
 * Gives a selection node its empty starting state and keeps its view in step with the
 * application's active one. View changes arrive by callback and go through SetView, which moves
 * the destroy callback from the old view to the new.
 */
#include "cv/cvbase/selectionnode.h"

#include <cfloat>
#include <cstdlib>

#include "base/render/objects/tyrnobject.h"
#include "cv/appevents.h"
#include "cv/tkvapp.h"

SelectionNode::SelectionNode() {
  nodeRings = static_cast<void**>(std::calloc(1, sizeof(void*)));
  ringSlotCount = 1;
  // Inverted limits stand for an empty box: any real point lies below the minimum and above the
  // maximum.
  bounds.Set(DBL_MAX, DBL_MAX, -DBL_MAX, -DBL_MAX);
  lowerOffset.x = -DBL_MAX;
  lowerOffset.y = DBL_MAX;
  upperOffset.x = DBL_MAX;
  upperOffset.y = -DBL_MAX;
  TKVApp* app = GetTKVApp();
  SetView(app ? app->GetActiveWUXView() : nullptr);
  if (app) app->AddCallback(JCurrentViewChangedEvent::Code, CurrentViewChangedCB, EvNormal, this, nullptr);
}

SelectionNode::~SelectionNode() {
  // The registrations on the application and the view go with the event
  // object's own teardown; the ring lists are ours.
  for (int i = 0; i < ringSlotCount; ++i) std::free(nodeRings[i]);
  std::free(nodeRings);
}

void SelectionNode::SetView(TYRNObject* newView) {
  // Setting the same view again must not register the callback twice.
  if (view == newView) return;
  if (view) view->RemoveCallback(WObjectDestroyEvent::Code, ViewDestroyedCB, EvImmediate, this, nullptr);
  view = newView;
  if (view) view->AddCallback(WObjectDestroyEvent::Code, ViewDestroyedCB, EvImmediate, this, nullptr);
}

void SelectionNode::CurrentViewChangedCB(XOMEvent* event) {
  auto* node = static_cast<SelectionNode*>(event->GetTarget());
  TKVApp* app = GetTKVApp();
  node->SetView(app ? app->GetActiveWUXView() : nullptr);
}

void SelectionNode::ViewDestroyedCB(XOMEvent* event) {
  auto* node = static_cast<SelectionNode*>(event->GetTarget());
  // Cleared directly, since SetView would first call RemoveCallback on the view being destroyed.
  node->view = nullptr;
}
