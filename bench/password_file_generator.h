#pragma once
// Makes large password files for the benchmarks: `entries` entries of five
// data objects each (URL, user name, password, memo, note); `bigFolder` of
// them sit directly in one folder, the rest in folders of 1000.
#include <string>

#include "model/data_object_factory.h"
#include "model/main_doc.h"
#include "model/text_objects.h"

namespace quillock::bench {

inline std::u16string Number(const char16_t* prefix, int n) {
  std::string digits = std::to_string(n);
  return std::u16string(prefix) + std::u16string(digits.begin(), digits.end());
}

inline void AddObjects(CEntry& entry, CCryptObject* key, int n) {
  auto url = CreateDataObject<CURLText>(key, u"URL");
  url->SetValue(Number(u"https://www.example.com/login/", n));
  entry.AddDataObject(std::move(url));
  auto user = CreateDataObject<CSingleText>(key, u"User name");
  user->SetValue(Number(u"user", n));
  entry.AddDataObject(std::move(user));
  auto password = CreateDataObject<CSingleText>(key, u"Password");
  password->SetValue(Number(u"Pw!x7Qe", n * 7919));
  password->SetPassword(true);
  entry.AddDataObject(std::move(password));
  auto memo = CreateDataObject<CMultiText>(key, u"Memo");
  memo->SetValue(Number(u"Account opened with the first letter.\nCustomer number ", n));
  entry.AddDataObject(std::move(memo));
  auto note = CreateDataObject<CSingleText>(key, u"Note");
  note->SetValue(u"security question: first pet");
  entry.AddDataObject(std::move(note));
}

// Fills a new document; entries are chained as next siblings so that
// building stays linear.
inline void Generate(CMainDoc& doc, uint32_t cipher, std::u16string_view password, int entries,
                     int bigFolder) {
  doc.NewDocument(cipher, password, false);
  CCryptObject* key = &doc.GetKeyObject();
  CEntry* big = doc.InsertEntry(nullptr, doc.CreateEntry(u"Big folder", true), true);
  CEntry* previous = nullptr;
  CEntry* folder = big;
  int inFolder = 0;
  for (int n = 0; n < entries; ++n) {
    if (n == bigFolder || (n > bigFolder && inFolder == 1000)) {
      folder = doc.InsertEntry(folder == big ? big : folder,
                               doc.CreateEntry(Number(u"Folder ", n), true), false);
      previous = nullptr;
      inFolder = 0;
    }
    auto entry = doc.CreateEntry(Number(u"Entry ", n), false);
    AddObjects(*entry, key, n);
    previous = previous ? doc.InsertEntry(previous, std::move(entry), false)
                        : doc.InsertEntry(folder, std::move(entry), true);
    ++inFolder;
  }
}

}  // namespace quillock::bench
