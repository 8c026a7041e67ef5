/*
 * Implements the private-file checks with Windows access lists. fileAccessOf reads the file's
 * owner and discretionary access list and hands them to grantsOthersRead. That function walks the
 * allow entries and reports any read right held by a SID that isTrusted does not accept.
 * currentUser supplies the running user's SID as a byte copy. createPrivateFile creates or empties
 * the file, then replaces its list with one full-access entry for the current user and protects
 * the list from inheritance.
 */
#include "vdb/PrivateFile.h"

#include <windows.h>

#include <aclapi.h>  // needs windows.h first

#include <fstream>
#include <memory>
#include <vector>

#include "engine/Utf8Path.h"

namespace vdb {

const char* const kOwnerOnlyHint = "icacls DATEI /inheritance:r /grant:r %USERNAME%:R";

namespace {

// A mask counts as a read grant if it holds the specific read-data right or one of the generic
// rights that include reading.
constexpr DWORD kReadRights = FILE_READ_DATA | GENERIC_READ | GENERIC_ALL;

// The user this program runs as.
std::vector<unsigned char> currentUser() {
    HANDLE token = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
    DWORD size = 0;
    ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<unsigned char> buffer(size);
    const bool read =
        size > 0 && ::GetTokenInformation(token, TokenUser, buffer.data(), size, &size);
    ::CloseHandle(token);
    if (!read) return {};
    const PSID sid = reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid;
    const auto* bytes = static_cast<const unsigned char*>(sid);
    // The SID is copied out of buffer, which is freed on return. An empty vector means the user
    // could not be determined.
    return {bytes, bytes + ::GetLengthSid(sid)};
}

bool isTrusted(PSID sid, PSID owner, const std::vector<unsigned char>& user) {
    // An empty user vector skips only that comparison, so the owner, local system and
    // administrators are still accepted.
    return ::EqualSid(sid, owner) || (!user.empty() && ::EqualSid(sid, PSID(user.data()))) ||
           ::IsWellKnownSid(sid, WinLocalSystemSid) ||
           ::IsWellKnownSid(sid, WinBuiltinAdministratorsSid);
}

bool grantsOthersRead(const ACL& acl, PSID owner) {
    const std::vector<unsigned char> user = currentUser();
    for (DWORD index = 0; index < acl.AceCount; ++index) {
        void* entry = nullptr;
        // An entry that cannot be read counts as a grant to others, so the file is refused rather
        // than judged private.
        if (!::GetAce(const_cast<ACL*>(&acl), index, &entry)) return true;
        const auto* header = static_cast<const ACE_HEADER*>(entry);
        // Deny entries and every other entry type are skipped, as are entries that apply only to
        // children and not to the file itself.
        if (header->AceType != ACCESS_ALLOWED_ACE_TYPE || (header->AceFlags & INHERIT_ONLY_ACE)) {
            continue;
        }
        const auto* allowed = static_cast<const ACCESS_ALLOWED_ACE*>(entry);
        // The SID is stored inline, starting at SidStart, not behind a pointer.
        const PSID sid = PSID(&allowed->SidStart);
        if ((allowed->Mask & kReadRights) != 0 && !isTrusted(sid, owner, user)) return true;
    }
    return false;
}

}  // namespace

FileAccess fileAccessOf(const std::string& path) {
    PSID owner = nullptr;
    PACL acl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    const std::wstring name = engine::pathFromUtf8(path).wstring();
    if (::GetNamedSecurityInfoW(name.c_str(), SE_FILE_OBJECT,
                                OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner,
                                nullptr, &acl, nullptr, &descriptor) != ERROR_SUCCESS) {
        return FileAccess::Unknown;
    }
    // owner and acl point into the descriptor's memory, so the descriptor is freed only when the
    // function returns.
    const std::unique_ptr<void, decltype(&::LocalFree)> owned(descriptor, &::LocalFree);
    // No access list at all lets everyone in.
    if (acl == nullptr || grantsOthersRead(*acl, owner)) return FileAccess::OpenToOthers;
    return FileAccess::OwnerOnly;
}

bool createPrivateFile(const std::string& path) {
    const std::filesystem::path file = engine::pathFromUtf8(path);
    // The temporary stream creates or empties the file and closes it again before the access list
    // is set.
    if (!std::ofstream(file, std::ios::binary | std::ios::trunc)) return false;
    std::vector<unsigned char> user = currentUser();
    if (user.empty()) return false;
    EXPLICIT_ACCESS_W access{};
    access.grfAccessPermissions = GENERIC_ALL;
    access.grfAccessMode = SET_ACCESS;
    access.grfInheritance = NO_INHERITANCE;
    access.Trustee.TrusteeForm = TRUSTEE_IS_SID;
    access.Trustee.TrusteeType = TRUSTEE_IS_USER;
    // With TRUSTEE_IS_SID, ptstrName carries the SID pointer cast to the string type, so user must
    // stay alive until SetEntriesInAclW has run.
    access.Trustee.ptstrName = reinterpret_cast<LPWSTR>(user.data());
    PACL acl = nullptr;
    // A null old list means the new list holds only this one entry.
    if (::SetEntriesInAclW(1, &access, nullptr, &acl) != ERROR_SUCCESS) return false;
    const std::unique_ptr<void, decltype(&::LocalFree)> owned(acl, &::LocalFree);
    // A protected list inherits nothing from the folder.
    std::wstring name = file.wstring();
    // SetNamedSecurityInfoW takes a non-const name, hence the mutable copy in name.
    return ::SetNamedSecurityInfoW(name.data(), SE_FILE_OBJECT,
                                   DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                                   nullptr, nullptr, acl, nullptr) == ERROR_SUCCESS;
}

}  // namespace vdb
