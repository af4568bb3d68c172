#pragma once
// Sealed archives: a zip inside CMS EnvelopedData (RSA key transport, AES-256), opened with
// the support centre's private key.
#include <string>

namespace inbox {

enum class SealedOutcome {
    Opened,
    Refused,   // not a sealed archive, damaged, or not sealed for this key
    NotTried,  // no fault of the archive: no key, an unreadable key, the store not writable
};

// Decrypts the sealed archive at `sealedPath` (DER) with the private key in the PEM file
// `keyFile`, writing the inner content to `outPath`; `reason` says why when it is not
// opened.
SealedOutcome OpenSealed(const std::string& sealedPath, const std::string& keyFile, const std::string& outPath,
                         std::string& reason);

}  // namespace inbox
