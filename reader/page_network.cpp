#include "reader/page_network.h"

std::string PageContentSecurityPolicy(PageNetwork network) {
  // Every fetch directive falls back to default-src, so one list rules them all (scripts, styles,
  // pictures, fonts, media, frames, objects, workers, connections). The manual's own scripts and
  // styles stay as free as on a site of their own (inline, eval): the policy is about where a
  // page may reach, not about what it may run. Form submissions do not fall back, so they get
  // their own directive. WebKit applies mixed-content blocking to https origins only, not to a
  // secure scheme of a program's own, so the policy itself keeps plain http out.
  std::string sources = "'self' blob: data: 'unsafe-inline' 'unsafe-eval'";
  if (network == PageNetwork::kSecureAndLoopback) {
    // A CSP host cannot be an IPv6 literal, so [::1] is not among the loopback hosts.
    sources +=
        " https: wss: http://localhost:* http://127.0.0.1:* ws://localhost:* ws://127.0.0.1:*";
  }
  return "default-src " + sources + "; form-action 'self'";
}
