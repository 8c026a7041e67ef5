#pragma once

#include <memory>
#include <utility>

#include "copy/RunErrorCodes.h"
#include "engine/Error.h"

namespace dbcopy {

[[noreturn]] void refuseMissingObject();

// Returns object unchanged; throws engine::Error (codes::ObjectNotSet) when the engine handed
// back no object, so that a missing object is reported instead of being dereferenced. Asked for
// twice per field of every record copied: the check stays inline, the error out of line, and
// the object's reference count is left alone. A reference the engine handed out is passed on as
// that reference; a reference of the caller's own is moved through.
template <typename T>
const std::shared_ptr<T>& requireObject(const std::shared_ptr<T>& object) {
    if (!object) refuseMissingObject();
    return object;
}

template <typename T>
std::shared_ptr<T> requireObject(std::shared_ptr<T>&& object) {
    if (!object) refuseMissingObject();
    return std::move(object);
}

}  // namespace dbcopy
