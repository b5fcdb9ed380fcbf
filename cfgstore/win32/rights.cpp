/*
 * Builds the access rights for files only the saver may open, and reads, checks and copies the
 * owner and DACL of open files. The saver's SID and a ready descriptor are made once per process,
 * one for files and one for folders, and the ownership checks compare against that same SID.
 * Descriptors travel as raw bytes in a std::string: ReadSecurity fills it, and the owner and DACL
 * pointers taken from it stay valid only while that string is alive and unchanged. GiveSecurity
 * needs a string read with both owner and DACL.
 */
#include "cfgstore/win32/rights.h"

#include "cfgstore/win32/calls.h"

namespace file_access {

namespace {

// The saving user, read once: each call naming it is a round trip to the
// Wine server.
class Saver {
 public:
  // A folder's entry grants all (its mode 0700 under Wine), a file's no
  // execute (0600).
  explicit Saver(bool folder) {
    HANDLE token = nullptr;
    DWORD needed = 0;
    ok_ = OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token) &&
          GetTokenInformation(token, TokenUser, user_, sizeof user_, &needed);
    // The token can be open even when the query after it failed, so it is closed before ok_ is
    // looked at.
    if (token) CloseHandle(token);
    if (!ok_) return;
    // Under Wine a file's rights are its Unix mode, and an entry for an
    // owner the saver's token holds sets the group's bits as the owner's
    // (server/file.c, sd_to_mode): the group of a setgid folder could read
    // the journal. An entry for an owner no token holds (CREATOR OWNER)
    // sets the owner's bits alone, and the file still gets the saver's uid.
    static SID_IDENTIFIER_AUTHORITY creator = {SECURITY_CREATOR_SID_AUTHORITY};
    PSID who = Sid();
    if (RunsUnderWine()) {
      ok_ = AllocateAndInitializeSid(&creator, 1, SECURITY_CREATOR_OWNER_RID, 0, 0, 0, 0, 0, 0, 0, &creatorOwner_);
      who = creatorOwner_;
    }
    // The chain stops at the first failure and leaves ok_ false, so a half-built descriptor is
    // never handed out. DELETE is named for files because the generic read and write sets don't
    // include it. The DACL is marked protected so that the folder's inheritable entries are not
    // added to the single one here.
    ok_ = ok_ && InitializeAcl(reinterpret_cast<PACL>(acl_), sizeof acl_, ACL_REVISION) &&
          AddAccessAllowedAce(reinterpret_cast<PACL>(acl_), ACL_REVISION,
                              folder ? FILE_ALL_ACCESS : FILE_GENERIC_READ | FILE_GENERIC_WRITE | DELETE, who) &&
          InitializeSecurityDescriptor(&descriptor_, SECURITY_DESCRIPTOR_REVISION) &&
          SetSecurityDescriptorDacl(&descriptor_, TRUE, reinterpret_cast<PACL>(acl_), FALSE) &&
          SetSecurityDescriptorControl(&descriptor_, SE_DACL_PROTECTED, SE_DACL_PROTECTED) &&
          (!creatorOwner_ || SetSecurityDescriptorOwner(&descriptor_, creatorOwner_, FALSE));
    attributes_ = {sizeof attributes_, &descriptor_, FALSE};
  }
  ~Saver() {
    if (creatorOwner_) FreeSid(creatorOwner_);
  }
  // The descriptor points into acl_ and Sid() into user_, so a copy would refer to the first
  // object's memory, and creatorOwner_ would be freed twice.
  Saver(const Saver&) = delete;
  Saver& operator=(const Saver&) = delete;

  PSID Sid() { return reinterpret_cast<TOKEN_USER*>(user_)->User.Sid; }
  bool Ok() const { return ok_; }
  SECURITY_ATTRIBUTES* Attributes() { return ok_ ? &attributes_ : nullptr; }

 private:
  alignas(8) unsigned char user_[128] = {};
  alignas(8) unsigned char acl_[128] = {};
  PSID creatorOwner_ = nullptr;
  SECURITY_DESCRIPTOR descriptor_ = {};
  SECURITY_ATTRIBUTES attributes_ = {};
  bool ok_ = false;
};

// The first call builds both objects, whichever is asked for, and a failure in one lasts for the
// life of the process.
Saver& TheSaver(bool folder = false) {
  static Saver file(false);
  static Saver directory(true);
  return folder ? directory : file;
}

bool IsWellKnown(PSID sid, WELL_KNOWN_SID_TYPE type) { return IsWellKnownSid(sid, type) != FALSE; }

}  // namespace

SECURITY_ATTRIBUTES* SaverOnlyRights(bool folder) { return TheSaver(folder).Attributes(); }

// Starts with 512 bytes and grows to the size the system asks for. Another program can enlarge the
// descriptor between two calls, hence up to four tries. The string may stay longer than the
// descriptor in it.
bool ReadSecurity(HANDLE file, SECURITY_INFORMATION what, std::string* security) {
  security->resize(512);
  for (int attempt = 0; attempt < 4; ++attempt) {
    DWORD needed = 0;
    if (Win32().getKernelObjectSecurity(file, what, &(*security)[0], static_cast<DWORD>(security->size()),
                                        &needed)) {
      return true;
    }
    // Any other error, or a needed size that already fits, would not be cured by a larger buffer.
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || needed <= security->size()) return false;
    security->resize(needed);
  }
  return false;
}

bool OwnedBySaver(HANDLE object) {
  Saver& saver = TheSaver();
  std::string security;
  PSID owner = nullptr;
  BOOL defaulted = FALSE;
  return saver.Ok() && ReadSecurity(object, OWNER_SECURITY_INFORMATION, &security) &&
         GetSecurityDescriptorOwner(&security[0], &owner, &defaulted) && owner && EqualSid(owner, saver.Sid());
}

bool OnlySaverMayUse(HANDLE object) {
  Saver& saver = TheSaver();
  std::string security;
  if (!saver.Ok() || !ReadSecurity(object, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &security)) {
    return false;
  }
  PSID owner = nullptr;
  BOOL defaulted = FALSE, present = FALSE;
  PACL dacl = nullptr;
  // An absent or null DACL grants everyone full access, so it counts as open to others.
  if (!GetSecurityDescriptorOwner(&security[0], &owner, &defaulted) || !owner || !EqualSid(owner, saver.Sid()) ||
      !GetSecurityDescriptorDacl(&security[0], &present, &dacl, &defaulted) || !present || !dacl) {
    return false;
  }
  // The rights that let someone read, change, delete or take over the object. An entry for another
  // user with only READ_CONTROL passes; one with FILE_READ_DATA does not.
  const DWORD reach = FILE_READ_DATA | FILE_WRITE_DATA | FILE_APPEND_DATA | FILE_DELETE_CHILD | DELETE | WRITE_DAC |
                      WRITE_OWNER | GENERIC_READ | GENERIC_WRITE | GENERIC_ALL;
  for (DWORD i = 0; i < dacl->AceCount; ++i) {
    ACE_HEADER* ace = nullptr;
    if (!GetAce(dacl, i, reinterpret_cast<void**>(&ace))) return false;
    // A deny entry only takes rights away, and an inherit-only one applies to children, not to
    // this object.
    if (ace->AceType != ACCESS_ALLOWED_ACE_TYPE || (ace->AceFlags & INHERIT_ONLY_ACE)) continue;
    auto* allowed = reinterpret_cast<ACCESS_ALLOWED_ACE*>(ace);
    PSID sid = &allowed->SidStart;
    if (!(allowed->Mask & reach) || EqualSid(sid, saver.Sid()) || IsWellKnown(sid, WinLocalSystemSid) ||
        IsWellKnown(sid, WinBuiltinAdministratorsSid)) {
      continue;
    }
    return false;
  }
  return true;
}

bool GiveSecurity(HANDLE file, std::string& security) {
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  if (!GetSecurityDescriptorControl(&security[0], &control, &revision)) return false;
  SECURITY_INFORMATION what = DACL_SECURITY_INFORMATION;
  if (control & SE_DACL_PROTECTED) what |= PROTECTED_DACL_SECURITY_INFORMATION;
  PSID owner = nullptr;
  BOOL defaulted = FALSE;
  std::string mine;
  PSID myOwner = nullptr;
  if (!GetSecurityDescriptorOwner(&security[0], &owner, &defaulted) || !owner ||
      !ReadSecurity(file, OWNER_SECURITY_INFORMATION, &mine) ||
      !GetSecurityDescriptorOwner(&mine[0], &myOwner, &defaulted) || !myOwner) {
    return false;
  }
  // Naming another user as owner normally takes a privilege. The owner is therefore set only when
  // it differs, and a refusal fails the whole call, which MakeTemp reports as kRefused.
  if (!EqualSid(owner, myOwner)) what |= OWNER_SECURITY_INFORMATION;
  return Win32().setKernelObjectSecurity(file, what, &security[0]) != 0;
}

}  // namespace file_access
