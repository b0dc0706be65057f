/*
 * Links a component into its owner's list and out of it again, and switches its state flags.
 */
#include "platform/core/component.h"

#include <algorithm>

TComponent::TComponent(TComponent* owner) : owner_(owner) {
  if (owner_) owner_->components_.push_back(this);
}

TComponent::~TComponent() {
  state_ |= csDestroying;
  // Tokens expire before the children are freed, so code run meanwhile already finds this
  // component gone.
  alive_.reset();
  while (!components_.empty()) delete components_.back();  // each removes itself
  if (owner_) {
    auto& list = owner_->components_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
  }
}

TComponent* TComponent::FindComponent(const std::string& name) const {
  for (TComponent* c : components_)
    if (!name.empty() && c->name_ == name) return c;
  return nullptr;
}

void TComponent::SetDesigning(bool designing) {
  if (designing)
    state_ |= csDesigning;
  else
    state_ &= ~csDesigning;
}

void TComponent::EndLoading() {
  // Cleared first, so Loaded can use setters that hold back while loading.
  state_ &= ~csLoading;
  Loaded();
}
