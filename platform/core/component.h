// Components: named objects in an ownership tree. An owner frees what it owns, last created first,
// when it is destroyed; a component that is freed earlier leaves its owner's list by itself.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class TObject {
 public:
  virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject* sender)>;

enum TComponentStateFlag : unsigned {
  csLoading = 1,     // settings are being applied from a window description
  csDesigning = 2,   // shown in a designer rather than at run time
  csDestroying = 4,  // the destructor has begun
};

class TComponent : public TObject {
 public:
  explicit TComponent(TComponent* owner);
  ~TComponent() override;
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  TComponent* Owner() const { return owner_; }
  const std::string& Name() const { return name_; }
  void SetName(const std::string& name) { name_ = name; }
  // The class name a window description made this component under.
  const std::string& DescriptionClass() const { return description_class_; }
  void SetDescriptionClass(const std::string& name) { description_class_ = name; }
  int Tag() const { return tag_; }
  void SetTag(int tag) { tag_ = tag; }

  int ComponentCount() const { return static_cast<int>(components_.size()); }
  TComponent* Components(int index) const { return components_.at(index); }
  // An owned component by name, searched in this component's own list only.
  TComponent* FindComponent(const std::string& name) const;

  unsigned ComponentState() const { return state_; }
  bool IsLoading() const { return state_ & csLoading; }
  bool IsDesigning() const { return state_ & csDesigning; }
  bool IsDestroying() const { return state_ & csDestroying; }
  void SetDesigning(bool designing);
  void BeginLoading() { state_ |= csLoading; }
  // Ends loading and gives the component its chance to act on the settings it now has.
  void EndLoading();

  // Events a window description wired, by event name, to the handler names it gave.
  std::map<std::string, std::string>& EventBindings() { return event_bindings_; }
  const std::map<std::string, std::string>& EventBindings() const { return event_bindings_; }

  // A token that expires with the component, for callers that run code which might free it.
  std::weak_ptr<void> AliveToken() const { return alive_; }

 protected:
  // Runs once the window description has applied every stored setting.
  virtual void Loaded() {}
  void MarkDestroying() { state_ |= csDestroying; }

 private:
  TComponent* owner_;
  std::string name_;
  std::string description_class_;
  int tag_ = 0;
  unsigned state_ = 0;
  std::vector<TComponent*> components_;
  std::map<std::string, std::string> event_bindings_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};
