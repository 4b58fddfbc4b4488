@echo off
"C:\Program Files\Tolq\TolqMinGW.exe" "Z:\usr\bin\i686-w64-mingw32-g++" -c -std=c++20 -fms-extensions -O2 -I"C:\Program Files\Tolq\ModanSys" -I"C:\Projekte\Demo\include" "C:\Temp\A1B2.cpp" -o "C:\Projekte\Demo\obj\PreZaehler.obj" > "C:\Projekte\Demo\TolqError.txt"
