// Writing a file so that a process that dies at any moment leaves the old file or the new one whole, never
// a mix or an empty file: the text goes to a new file beside it, is flushed to the disk and then renamed
// over the old one.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

class TiXmlDocument;

// False (and the old file untouched) when anything fails; the failure is logged.
bool ReplaceFileContent(const std::string& path, std::string_view content);
// The document as TinyXML prints it, written with ReplaceFileContent.
bool ReplaceFileWithXml(const TiXmlDocument& document, const std::string& path);

// Removes the new files that replacements killed before their rename left beside their files ("<name>.new-"
// and six characters) anywhere under the folder, once they are older than a save can take.
void RemoveStaleReplacements(const std::string& folder);
inline constexpr std::chrono::minutes kStaleReplacementAge{1};

// The steps of a replacement, for tests that end the process between them.
enum class FileReplaceStep
{
    HalfWritten, // half of the new text is in the file beside
    Written,     // all of it, not yet on the disk
    Synced,      // on the disk, not yet renamed
    Renamed,     // the new file is in place
};
// Called at every step of every replacement; null: nothing is called.
void SetFileReplaceObserver(void (*observer)(FileReplaceStep step));
