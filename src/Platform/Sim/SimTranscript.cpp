#include "Platform/Sim/SimTranscript.h"

namespace palewick {

void SimTranscript::event(Date wall, double uptime, std::string text) {
  add({Kind::event, desktopClient, wall, uptime, std::move(text)});
}

void SimTranscript::diagnostic(ClientId client, Date wall, double uptime, std::string text) {
  add({Kind::diagnostic, client, wall, uptime, std::move(text)});
}

std::vector<std::string_view> SimTranscript::diagnostics(ClientId client) const {
  std::vector<std::string_view> lines;
  for (const auto& entry : entries_) {
    if (entry.kind == Kind::diagnostic && (client == desktopClient || entry.client == client)) {
      lines.emplace_back(entry.text);
    }
  }
  return lines;
}

void SimTranscript::add(Entry entry) {
  entries_.push_back(std::move(entry));
  if (sink_) sink_(entries_.back());
}

}  // namespace palewick
