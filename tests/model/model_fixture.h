#pragma once
// Helpers shared by the model tests (with the documents and files of
// tests/support).
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "model/main_doc.h"
#include "model/text_objects.h"
#include "support/doc_builder.h"
#include "support/temp_dir.h"

namespace quillock::test {

// Names of the children of a node, in order.
std::vector<std::u16string> ChildNames(const CEntry& node);

}  // namespace quillock::test

namespace quillock::test {

uint32_t Dword(const std::vector<uint8_t>& bytes, size_t offset);
uint16_t Word(const std::vector<uint8_t>& bytes, size_t offset);
void PutDword(std::vector<uint8_t>& bytes, size_t offset, uint32_t value);

// Reads bytes as a password file with the password (header, check, load).
std::unique_ptr<CMainDoc> LoadBytes(const std::vector<uint8_t>& bytes,
                                    std::u16string_view password);

// A document with every kind of record: all data object classes, TANs,
// generator settings, a custom icon, expiry, AutoFill settings with a control
// check, a search folder, quick access, file options with backup targets, an
// embedded file, a synchronisation record, saved searches and a header text.
std::unique_ptr<CMainDoc> RichDoc(uint32_t cipher = kCipherBlowfish,
                                  std::u16string_view password = u"pw");

}  // namespace quillock::test
