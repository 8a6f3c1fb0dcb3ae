// One line per call into the stand-in runtime, and per outcome of the events it raised, in the
// file named by WEBVIEW2_STAND_IN_LOG. Fields are separated by tabs; inside a field a backslash,
// tab, carriage return and line feed are written as \\, \t, \r and \n, so any text fits.
#pragma once

#include <windows.h>

#include <initializer_list>
#include <string>
#include <string_view>

namespace stand_in {

void log_line(std::initializer_list<std::string_view> fields);

// UTF-8 of a string the host passed in; "(null)" for a null pointer.
std::string utf8(const wchar_t* text);
std::wstring utf16(std::string_view text);

// A fresh CoTaskMemAlloc copy, as every string handed to the host must be.
wchar_t* task_mem_copy(std::string_view text);

std::string hresult_text(HRESULT result);

}  // namespace stand_in
