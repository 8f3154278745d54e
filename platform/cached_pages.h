#pragma once
// Letting the page cache go of a file ahead of its replacement.
#include <string>

namespace platform {

// Drops the clean pages the cache holds of the file at `hostPath` (as an
// AtomicFileWriter's HostPath names it). Freeing a large file's cached pages
// is most of what letting go of its old version costs once the replacement is
// renamed over it; done on a quiet thread while the replacement is still
// being formed, the rename's release is left little to do. The file's bytes
// and the replacement are untouched; a file that is absent, or no regular
// file, is nothing to do, and nothing here fails.
void DropCachedPages(const std::string& hostPath) noexcept;

}  // namespace platform
