// The scripts the reader puts into its pages. Each is a file of its own in scripts/, where the
// test run parses it, embedded in the executable by the build.
#pragma once

#include <string_view>

namespace page_script {

// Run in every frame from the document's start (see world_script.h).
inline constexpr std::string_view kFileLinks = "file_links.js";
inline constexpr std::string_view kReaderActivation = "reader_activation.js";
// Gives the manual's audio and video their files (see manual_media.h).
inline constexpr std::string_view kManualMedia = "manual_media.js";
// Bodies of the functions the find bar calls in its own world, with named arguments.
inline constexpr std::string_view kFindStartAtView = "find_start_at_view.body.js";
inline constexpr std::string_view kFindMatchIndex = "find_match_index.body.js";
inline constexpr std::string_view kFindStepResult = "find_step_result.body.js";
inline constexpr std::string_view kFindMarkAll = "find_mark_all.body.js";

inline constexpr std::string_view kAll[] = {kFileLinks,       kReaderActivation, kManualMedia,
                                            kFindStartAtView, kFindMatchIndex,   kFindStepResult,
                                            kFindMarkAll};

}  // namespace page_script

// The text of the embedded script of that name, ending in a NUL; empty when there is none.
std::string_view PageScript(std::string_view name);
