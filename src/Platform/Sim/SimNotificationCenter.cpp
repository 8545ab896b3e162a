#include "Platform/Sim/SimNotificationCenter.h"

#include <algorithm>

namespace palewick {

namespace {

class ClientCenter final : public NotificationCenter {
 public:
  ClientCenter(SimNotificationCenter& center, ClientId client) : center_(center), client_(client) {}
  ObserverToken addObserver(std::string_view name, Handler handler) override {
    return center_.addObserver(client_, name, std::move(handler));
  }

 private:
  SimNotificationCenter& center_;
  ClientId client_;
};

std::string describe(const RunningApp& application) {
  if (!application) return "without an application";
  std::string text = application->localizedName().value_or(
      application->bundleIdentifier().value_or("an application without a name"));
  return text + " (pid " + std::to_string(application->processIdentifier()) + ")";
}

}  // namespace

SimNotificationCenter::SimNotificationCenter(std::string label, SimClocks& clocks, SimRunLoop& loop,
                                             SimTranscript& transcript)
    : label_(std::move(label)), clocks_(clocks), loop_(loop), transcript_(transcript) {}

ObserverToken SimNotificationCenter::addObserver(ClientId client, std::string_view name,
                                                 NotificationCenter::Handler handler) {
  auto observer =
      std::make_shared<Observer>(Observer{client, std::string(name), std::move(handler)});
  observers_->push_back(observer);
  std::weak_ptr<Observers> list = observers_;
  std::weak_ptr<Observer> weak = observer;
  return ObserverToken([list, weak] {
    const auto removed = weak.lock();
    if (!removed) return;
    removed->active = false;
    removed->handler = nullptr;
    if (const auto observers = list.lock()) std::erase(*observers, removed);
  });
}

void SimNotificationCenter::post(Notification notification) {
  transcript_.event(
      clocks_.now(), clocks_.uptime(),
      label_ + " posts " + notification.name + " " + describe(notification.application));
  const auto shared = std::make_shared<const Notification>(std::move(notification));
  for (const auto& observer : *observers_) {
    if (observer->name != shared->name) continue;
    loop_.post(observer->client, 0, [observer, shared] {
      // Copied: a handler may remove its own observer.
      if (!observer->active) return;
      const auto handler = observer->handler;
      handler(*shared);
    });
  }
}

std::unique_ptr<NotificationCenter> SimNotificationCenter::centerFor(ClientId client) {
  return std::make_unique<ClientCenter>(*this, client);
}

void SimNotificationCenter::endClient(ClientId client) {
  for (const auto& observer : *observers_) {
    if (observer->client == client) {
      observer->active = false;
      observer->handler = nullptr;
    }
  }
  std::erase_if(*observers_, [client](const auto& observer) { return observer->client == client; });
}

std::size_t SimNotificationCenter::observerCount(ClientId client) const {
  return static_cast<std::size_t>(std::ranges::count_if(
      *observers_, [client](const auto& observer) { return observer->client == client; }));
}

}  // namespace palewick
