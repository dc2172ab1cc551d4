// The text audit: looks at every visible text of every window of ours on
// the screen and finds the faults a user would see: a language key instead
// of its text, a text of the other language's file, a text wider than its
// control, a button without a caption. Every window it looks at is written
// as a PNG for people to look at.
#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/dui/UIlib.h"
#include "platform/dui/headless/HeadlessHost.h"

namespace textaudit {

// The texts of one language: every value of every section of the shared
// file and of Wrenfold's own file, and every key.
struct LanguageWords {
    std::set<std::wstring> values;
    std::set<std::wstring> keys;
    // Every word of Latin letters that some value of the language holds.
    std::set<std::wstring> latinWords;
    static LanguageWords Load(const std::vector<std::filesystem::path>& files);
};

class TextAudit {
public:
    // `chinese`: the language in use is Simplified Chinese (else English).
    TextAudit(LanguageWords current, LanguageWords other, bool chinese, std::filesystem::path shots,
              std::string prefix);

    // Names that stay as they are in every language (devices, the user's
    // macros and groups).
    void AddName(const std::wstring& name) { m_names.insert(name); }

    // Looks at every visible window of ours, writes each as a PNG named
    // after the step, and records the faults.
    void Check(DuiLib::CHeadlessHost& host, const std::string& step);
    void CheckWindow(DuiLib::CHeadlessHost& host, DuiLib::HWND hwnd, const std::string& step);

    const std::vector<std::string>& Faults() const { return m_faults; }
    int Windows() const { return m_windows; }
    int Texts() const { return m_texts; }

private:
    void CheckControl(DuiLib::CPaintManagerUI& pm, DuiLib::CControlUI* c, const std::string& where);
    void CheckText(const std::wstring& text, const std::string& where, const DuiLib::CControlUI* c);
    bool IsName(const std::wstring& text) const;
    void Fault(const std::string& where, const DuiLib::CControlUI* c, const std::string& what,
               const std::wstring& text);

    LanguageWords m_current, m_other;
    bool m_chinese;
    std::filesystem::path m_shots;
    std::string m_prefix;
    std::set<std::wstring> m_names;
    std::set<std::string> m_seen; // faults reported once
    std::vector<std::string> m_faults;
    int m_windows = 0;
    int m_texts = 0;
    int m_shotNumber = 0;
};

} // namespace textaudit
