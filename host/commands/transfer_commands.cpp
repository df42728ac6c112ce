// lan_transfer_start, lan_transfer_take, lan_transfer_stop: the phone link's server, driven by
// the transfer dialog.
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "commands/app_context.h"
#include "commands/registry.h"
#include "transfer/transfer_state.h"

namespace vesk::commands {
namespace {

using vesk::transfer::TransferState;

CommandResult start(TransferState* state, const Args& args) {
  // The missing state is reported before any argument is read.
  if (!state) return CommandResult::error(vesk::transfer::kUnavailableText);
  const auto payload = args.string("payload");
  if (!payload) return payload.error_result();
  const auto code = args.string("code");
  if (!code) return code.error_result();
  auto result = state->start(*payload, *code);
  // The result holds either an error text or the started transfer. Once the text is ruled out,
  // std::get reads the transfer.
  if (auto* error = std::get_if<std::string>(&result)) return CommandResult::error(*error);
  const auto& started = std::get<vesk::transfer::StartedTransfer>(result);
  rapidjson::StringBuffer out;
  rapidjson::Writer<rapidjson::StringBuffer> writer(out);
  writer.StartObject();
  writer.Key("address");
  writer.String(started.address.c_str(), static_cast<rapidjson::SizeType>(started.address.size()));
  writer.Key("port");
  writer.Uint(started.port);
  writer.Key("code");
  writer.String(started.code.c_str(), static_cast<rapidjson::SizeType>(started.code.size()));
  writer.Key("expires_seconds");
  // Written as a signed 64-bit number.
  writer.Int64(started.expires_seconds);
  writer.EndObject();
  return CommandResult::json(out.GetString());
}

CommandResult take(TransferState* state) {
  if (!state) return CommandResult::error(vesk::transfer::kUnavailableText);
  auto result = state->take();
  if (auto* error = std::get_if<std::string>(&result)) return CommandResult::error(*error);
  const auto& taken = std::get<vesk::transfer::TakenEnvelope>(result);
  rapidjson::StringBuffer out;
  rapidjson::Writer<rapidjson::StringBuffer> writer(out);
  writer.StartObject();
  writer.Key("active");
  writer.Bool(taken.active);
  writer.Key("payload");
  // A missing payload is written as JSON null rather than "", so the page can tell "nothing yet"
  // from an empty payload: {"active":true,"payload":null}.
  if (taken.payload) {
    writer.String(taken.payload->c_str(), static_cast<rapidjson::SizeType>(taken.payload->size()));
  } else {
    writer.Null();
  }
  writer.EndObject();
  // Copied with GetSize, so the length comes from the buffer rather than a terminator search.
  return CommandResult::json(std::string(out.GetString(), out.GetSize()));
}

}  // namespace

// Every lambda reads context.transfer at call time through the captured reference. A transfer
// state created after registration is therefore seen.
void register_transfer_commands(Registry& registry, AppContext& context) {
  registry.add("lan_transfer_start", RunsOn::kWorker,
               [&context](const Args& args) { return start(context.transfer, args); });
  registry.add("lan_transfer_take", RunsOn::kWorker,
               [&context](const Args&) { return take(context.transfer); });
  registry.add("lan_transfer_stop", RunsOn::kWorker, [&context](const Args&) {
    // Without a state there is nothing to stop, and the answer is still null.
    if (context.transfer) context.transfer->stop();
    return CommandResult::json("null");
  });
}

}  // namespace vesk::commands
