// The reader's own gestures in the manual pane, as tickets for what a page may make happen
// outside it (a desktop launch, a save dialog): each lets the page have one, however many it
// asks for (gesture_gate.h). A ticket is a gesture the viewer sees itself: a press of a mouse
// button or of a key (not a modifier alone) while the pointer or the focus is in the page, a
// context menu entry the reader chooses, or an activation of a link or button that the page
// could not make itself (a trusted click: the reader's, or an assistive technology's action,
// which the window's input never shows).
//
// A save dialog the page asks for also needs WebKit's own user-gesture flag on the navigation or
// download that asks, which a click, a key or an assistive action sets while its handlers run
// and a script's timer seconds later does not: a ticket alone would let a page save for five
// seconds after any press.
#pragma once

#include <webkit2/webkit2.h>

#include <string>

// Starts watching the view's input and the page's activations, for the rest of its life. Call
// before the view's other world scripts are added, so that an activation is told before them.
void WatchReaderGestures(WebKitWebView* view);
// A gesture the view's input does not show: the reader chose an entry of the context menu.
void NoteReaderGesture(WebKitWebView* view);
// True once for the reader's latest gesture, while it is fresh; false without one.
bool TakeReaderGesture(WebKitWebView* view);

// The page navigates to `uri` (its policy decision), with WebKit's user-gesture flag or without.
void NotePageNavigation(WebKitWebView* view, const char* uri, bool user_gesture);
// The viewer loads `uri` in the view for the reader (a link's new window opened in the pane, the
// context menu's entry): that load's navigation, which carries no flag of its own, counts as
// made with it. Call just before the load.
void NoteReaderLoad(WebKitWebView* view, const char* uri);
// Whether the page's latest navigation went to `uri` (its fragment aside) with WebKit's
// user-gesture flag, within a gesture's lifetime.
bool PageGestureFor(WebKitWebView* view, const char* uri);
// The name offered by the download attribute of the link the reader activated last, when that
// link goes to `uri` (its fragment aside) and the activation is within a gesture's lifetime;
// empty otherwise (the file's own name is proposed then).
std::string OfferedDownloadName(WebKitWebView* view, const char* uri);
