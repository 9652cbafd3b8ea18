/*
 * Turns the service files of a folder into entries, either all of them or just those the caller
 * names. Both ways start from the paths PluginFiles returns and the files it reports as unnamable.
 * Both end in ReadEntries, which asks the files on several lanes and puts the unnamable ones last.
 * ServiceName and ServiceVersion then give an entry's texts in UTF-8 for showing.
 */
#include "ServiceListing.h"

#include <algorithm>
#include <utility>

#include "AsciiText.h"
#include "Charset.h"
#include "FileTitle.h"
#include "FsPath.h"
#include "Lanes.h"
#include "PluginFiles.h"

namespace brevix {
namespace {

// Asks every file of `paths` for its entry, up to `lanes` at once, each lane in its own info
// runner; the unnamable files follow as load failures.
std::optional<std::vector<ServiceEntry>> ReadEntries(ServiceContext& context, const TextList& paths,
                                                     const std::vector<std::string>& unnamable,
                                                     int lanes,
                                                     const std::function<bool()>& cancelled) {
    // Calling an empty std::function throws, so an empty `cancelled`, as ListNamedServiceFiles
    // passes, counts as never cancelled.
    const auto isCancelled = [&] { return cancelled && cancelled(); };
    // Sized before the lanes start, one place per path: a lane writes at its file's own index, so
    // the order of the paths survives whichever file answers first.
    std::vector<std::optional<ServiceEntry>> found(paths.size());
    RunOnLanes(paths.size(), lanes, [&](size_t index, int lane) {
        if (!isCancelled()) {
            found[index] = ReadServiceEntry(context, paths[index], lane);
        }
    });
    if (isCancelled()) {
        return std::nullopt;  // some files were never asked
    }
    std::vector<ServiceEntry> entries;
    for (std::optional<ServiceEntry>& entry : found) {
        if (entry) {
            entries.push_back(std::move(*entry));
        }
    }
    for (const std::string& fsPath : unnamable) {
        entries.push_back(UnnamableServiceEntry(fsPath));
    }
    return entries;
}

bool NamedAmong(std::string_view fileName, const std::vector<std::string>& names) {
    return std::any_of(names.begin(), names.end(), [&](const std::string& name) {
        return EqualIgnoringAsciiCase(fileName, name);
    });
}

}  // namespace

std::optional<std::vector<ServiceEntry>> ListServices(ServiceContext& context, const Text& folder,
                                                      int lanes,
                                                      const std::function<bool()>& cancelled) {
    std::vector<std::string> unnamable;
    const TextList paths = PluginFiles(folder, &unnamable);
    return ReadEntries(context, paths, unnamable, lanes, cancelled);
}

std::optional<std::vector<ServiceEntry>> ListNamedServiceFiles(
    ServiceContext& context, const Text& folder, const std::vector<std::string>& fileNames,
    int lanes) {
    std::vector<std::string> unnamable;
    const TextList paths = PluginFiles(folder, &unnamable);
    TextList namedPaths;
    std::vector<std::string> namedUnnamable;
    // The names that matched a file, from both loops, since a requested name may belong to either
    // kind. Comparing counts would not do: "a.dll" and "A.DLL" are two requests that one file
    // meets.
    std::vector<std::string> fileNamesSeen;
    for (const Text& path : paths) {
        if (Utf8Text fileName = ShownFileName(path); NamedAmong(fileName, fileNames)) {
            namedPaths.push_back(path);
            fileNamesSeen.push_back(std::move(fileName));
        }
    }
    for (const std::string& fsPath : unnamable) {
        if (Utf8Text fileName = ShownFsName(FileTitle(fsPath)); NamedAmong(fileName, fileNames)) {
            namedUnnamable.push_back(fsPath);
            fileNamesSeen.push_back(std::move(fileName));
        }
    }
    // Settled before any file is asked: for "a.dll" and "Foo" in a folder that holds just a.dll,
    // "Foo" is not among the names seen and nothing is read. An empty request would pass all_of,
    // hence its own test below.
    const bool everyNameIsAFile =
        std::all_of(fileNames.begin(), fileNames.end(),
                    [&](const std::string& name) { return NamedAmong(name, fileNamesSeen); });
    if (fileNames.empty() || !everyNameIsAFile) {
        return std::nullopt;
    }
    return ReadEntries(context, namedPaths, namedUnnamable, lanes, {});
}

Utf8Text ServiceName(const ServiceEntry& service) {
    // LoadFailed comes first because `info` is empty then. The file name is UTF-8 already; the
    // service's own name is GBK and needs converting.
    return service.LoadFailed() || service.info->name.empty() ? service.fileName
                                                              : LocalToUtf8(service.info->name);
}

Utf8Text ServiceVersion(const ServiceEntry& service) {
    return service.LoadFailed() ? Utf8Text() : LocalToUtf8(service.info->version);
}

}  // namespace brevix
