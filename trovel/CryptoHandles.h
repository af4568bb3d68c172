/*
 * Binds each certificate and CNG handle type to the call that releases it, so that
 * UniqueHandle<Traits> from Handles.h frees a certificate context, a chain, an algorithm provider,
 * a key or a hash when its owner ends. Each traits struct names the raw handle type, gives nullptr
 * as the invalid value and wraps the release call.
 */
#pragma once
// Owners for the cryptography handles of the collector (certificates and their chains, CNG
// algorithms, keys and hashes), in the manner of common/Handles.h.
#include "Handles.h"

#include <windows.h>
#include <bcrypt.h>
#include <wincrypt.h>

struct CertificateTraits {
    using Handle = PCCERT_CONTEXT;
    static Handle Invalid() { return nullptr; }
    // CertFreeCertificateContext releases one reference to the context. Each reference held,
    // including each duplicate, needs its own owner.
    static void Close(Handle h) { CertFreeCertificateContext(h); }
};
using CertificateHandle = UniqueHandle<CertificateTraits>;

struct CertificateChainTraits {
    using Handle = PCCERT_CHAIN_CONTEXT;
    static Handle Invalid() { return nullptr; }
    static void Close(Handle h) { CertFreeCertificateChain(h); }
};
using CertificateChainHandle = UniqueHandle<CertificateChainTraits>;

struct AlgorithmTraits {
    using Handle = BCRYPT_ALG_HANDLE;
    static Handle Invalid() { return nullptr; }
    static void Close(Handle h) { BCryptCloseAlgorithmProvider(h, 0); }
};
using AlgorithmHandle = UniqueHandle<AlgorithmTraits>;

struct KeyTraits {
    using Handle = BCRYPT_KEY_HANDLE;
    static Handle Invalid() { return nullptr; }
    static void Close(Handle h) { BCryptDestroyKey(h); }
};
using KeyHandle = UniqueHandle<KeyTraits>;

struct HashTraits {
    using Handle = BCRYPT_HASH_HANDLE;
    static Handle Invalid() { return nullptr; }
    static void Close(Handle h) { BCryptDestroyHash(h); }
};
using HashHandle = UniqueHandle<HashTraits>;
