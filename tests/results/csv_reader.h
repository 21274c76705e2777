// Reads RFC 4180 text back into records of fields, so that tests check what a spreadsheet or a
// script would get. Fails the test on text that the RFC does not allow.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qvr::testing {

inline std::vector<std::vector<std::string>> ReadCsv(const std::string& text) {
    std::vector<std::vector<std::string>> records;
    std::vector<std::string> record;
    std::string field;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '"') {
            for (++i;; ++i) {
                if (i >= text.size()) {
                    ADD_FAILURE() << "unterminated quoted field";
                    return records;
                }
                if (text[i] == '"') {
                    if (i + 1 < text.size() && text[i + 1] == '"') {
                        field += '"';
                        ++i;
                    } else {
                        ++i;
                        break;
                    }
                } else {
                    field += text[i];
                }
            }
        }
        if (i < text.size() && text[i] == ',') {
            record.push_back(std::move(field));
            field.clear();
            ++i;
        } else if (text.compare(i, 2, "\r\n") == 0) {
            record.push_back(std::move(field));
            field.clear();
            records.push_back(std::move(record));
            record.clear();
            i += 2;
        } else if (i < text.size()) {
            EXPECT_NE(text[i], '"') << "quote inside an unquoted field at " << i;
            EXPECT_NE(text[i], '\n') << "bare line feed at " << i;
            field += text[i++];
        }
    }
    EXPECT_TRUE(record.empty() && field.empty()) << "the last record does not end in CR LF";
    return records;
}

}  // namespace qvr::testing
