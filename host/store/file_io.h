// Small POSIX file helpers for the store: whole-file reads that tell "missing" from "failed",
// and writes that reach the disk before they report success.
#pragma once
#include <filesystem>
#include <string>
#include <string_view>

namespace vesk::store {

enum class ReadStatus { kOk, kMissing, kFailed };

// Reads the whole regular file into `out`. kMissing only when the file does not exist.
ReadStatus read_whole_file(const std::filesystem::path& path, std::string& out);

// Creates or truncates `path`, writes `data`, flushes it to the disk and closes it.
bool write_file_synced(const std::filesystem::path& path, std::string_view data);

// Flushes a folder's entries, so a rename inside it survives a power cut.
bool sync_folder(const std::filesystem::path& folder);

}  // namespace vesk::store
