#pragma once
// Sealed archives: a zip inside CMS EnvelopedData (RSA key transport, AES-256), opened with
// the support centre's private key.
#include <string>

namespace inbox {

// Decrypts the sealed archive at `sealedPath` (DER) with the private key in the
// PEM file `keyFile`, writing the inner content to `outPath`. False with `reason` set
// when it is not a sealed archive, is damaged, or is not sealed for this key.
bool OpenSealed(const std::string& sealedPath, const std::string& keyFile, const std::string& outPath,
                std::string& reason);

}  // namespace inbox
