// The cipher of encrypted data files and the session's key store.
//
// Keys are texts. A key is stretched once per process (PBKDF2 with
// HMAC-SHA-256) into a 256-bit ChaCha20 key; buffers are enciphered with
// the ChaCha20 stream, so their length never changes. A tweak selects an
// independent stream per buffer (the tiles of a file use their place), so
// that two buffers enciphered under one key never share a stream.
//
// The key store lives in this process's memory only: keys are never put
// in the environment, traced or shown.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdint>

// output = input XOR the key's characters repeated; input and output may
// be the same buffer. 0 done; 1 after a trapped error (an empty key is
// error 11).
ZYQ_API int IMPXorWithString(const char* key, const void* input, void* output, int length);
// Enciphers / deciphers `length` bytes under the key with tweak 0 (the
// two are one operation); input and output may be the same buffer. 0
// done; 1 after a trapped error (an empty key is error 11).
ZYQ_API int IMPEncryptBuffer(const char* key, const void* input, void* output, int length);
ZYQ_API int IMPDecryptBuffer(const char* key, const void* input, void* output, int length);
// The same with a tweak of the caller's choosing.
int IMPEncryptBufferAt(const char* key, uint64_t tweak, const void* input, void* output, int64_t length);

// A new key text (freed with free()) of `length` characters from A-Z and
// 0-9, drawn from the system's random source; null for a length below 1.
ZYQ_API char* IMPGenerateEncryptionKey(int length);

// Keeps the key for later look-ups (once).
ZYQ_API void IMPRememberEncryptKey(const char* key);
// Forgets every remembered key (wiping the copies).
void IMPForgetEncryptKeys();
// A new string list of the remembered keys, oldest first; null when none.
ZYQ_API char** IMPRecallEncryptKeys();

// Asks the user for a key: (check data, expected text, prompt) -> new
// key text (freed with free()) or null.
typedef char* (*IMPEncryptKeyPrompter)(const void* checkData, const char* expected, const char* prompt);
ZYQ_API IMPEncryptKeyPrompter IMPSetEncryptKeyPrompter(IMPEncryptKeyPrompter prompter);
ZYQ_API IMPEncryptKeyPrompter IMPGetEncryptKeyPrompter();

// A new copy (freed with free()) of the remembered key that deciphers the
// check data into the expected text (as many bytes as it has characters),
// else of the key the prompter gives; null when none. A key found through
// the prompter is remembered. Errors are trapped here.
ZYQ_API char* IMPGetMatchingKey(const void* checkData, const char* expected, const char* prompt);

// The console prompter: shows the prompt on the standard output and reads
// keys from the standard input (without echo on a terminal) until one
// deciphers the check data into the expected text; null for an empty line
// or the end of the input. The key is never shown.
ZYQ_API char* IMPPromptTermEncryptKey(const void* checkData, const char* expected, const char* prompt);
