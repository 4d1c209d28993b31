/*
 * Writes a file, replaces its access list with an empty one and tries to open it to learn whether
 * the system enforces that. A failed step leaves m_denied false with the reason in m_why. The
 * destructor sets the access list again.
 */
#include "Unreadable.h"

#include "TestFiles.h"
#include "TestWin32.h"

#include <aclapi.h>

UnreadableFile::UnreadableFile(const std::string& path) : m_path(WriteFile(path, "secret"))
{
    // A security descriptor with an empty list: nobody is granted anything.
    ACL empty{};
    if (!InitializeAcl(&empty, sizeof empty, ACL_REVISION)) {
        m_why = "InitializeAcl failed";
        return;
    }
    // A named copy, because SetNamedSecurityInfoW takes a pointer to non-const characters.
    std::wstring name = TestUtf16(m_path);
    // The PROTECTED flag keeps out the entries the folder would pass on; with them the file could
    // stay readable despite its own empty list.
    const DWORD error = SetNamedSecurityInfoW(name.data(), SE_FILE_OBJECT,
                                              DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                                              nullptr, nullptr, &empty, nullptr);
    if (error != ERROR_SUCCESS) {
        m_why = "SetNamedSecurityInfoW failed: " + std::to_string(error);
        return;
    }
    const HANDLE file = CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    // GetLastError is asked only after a failed open, and before another call can change it. A
    // sharing violation, for example, does not count as denial.
    m_denied = file == INVALID_HANDLE_VALUE && GetLastError() == ERROR_ACCESS_DENIED;
    if (file != INVALID_HANDLE_VALUE)
        CloseHandle(file);
    if (!m_denied)
        m_why = "the system does not enforce a file's security here";
}

UnreadableFile::~UnreadableFile()
{
    // Back to what the folder passes on, so that the folder can be removed.
    std::wstring name = TestUtf16(m_path);
    // UNPROTECTED lifts the block on inherited entries that the constructor set.
    SetNamedSecurityInfoW(name.data(), SE_FILE_OBJECT,
                          DACL_SECURITY_INFORMATION | UNPROTECTED_DACL_SECURITY_INFORMATION, nullptr, nullptr,
                          nullptr, nullptr);
}
