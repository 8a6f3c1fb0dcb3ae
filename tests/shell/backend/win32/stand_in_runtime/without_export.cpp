// A client DLL of the runtime's name that lacks the environment entry point, as a damaged or
// foreign file in the runtime's folder would.
#include <windows.h>

extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE DllCanUnloadNow() {
  return S_FALSE;
}
