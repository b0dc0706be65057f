// One window per manual for topics, through GIO's GApplication uniqueness on the session bus.
//
// The first viewer of a manual to show a page owns that manual's name on the bus: the bundle's
// application id followed by a digest of the resolved Help folder (of the reader's language
// folder, for a manual that has one), so two products' viewers, or two manuals, never meet. A later
// launch with a topic hands it over through the standard org.freedesktop.Application.Open and ends;
// the running viewer shows it, applying every rule of the manual's origin as to a topic of its own,
// and comes to the front with the launch's startup-notification id (X11) or activation token
// (Wayland), as the desktop's focus-stealing prevention asks. Products that keep the viewer open
// call the same Open. Without a session bus, or when the running viewer does not answer in time,
// the launch opens its own window.
#pragma once

#include <string>

#include "reader/manual.h"

struct GtkBackendOptions;

// Before the display is opened: hands `topic` to the running viewer of `manual` (its name on the
// bus for the options' application id, Manual::BusName), which shows it and comes to the front.
// False when there is none, or it does not answer in time.
bool HandTopicToRunningViewer(const GtkBackendOptions& options, const Manual& manual,
                              const std::string& topic);

// Hands a URI to the running viewer of `id` with this launch's startup id or token. False at once
// without a session bus or such a viewer, and after `timeout_ms` when it does not answer.
bool HandOverToRunningViewer(const std::string& id, const std::string& uri, int timeout_ms);

// The name this process may take once its pane shows a page; empty for none.
void PrepareTopicService(std::string id);
// The manual pane that shows the topics handed over, and whose window comes to the front; the
// first one given takes the name on the bus unless another viewer of the manual has it. The
// pane's end gives the name up.
struct _WebKitWebView;  // NOLINT(bugprone-reserved-identifier): WebKit's own tag
void OfferTopicPane(_WebKitWebView* view);
void WithdrawTopicPane(_WebKitWebView* view);
