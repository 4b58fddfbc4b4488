@echo off
path=C:\Program Files\DevStudio\SharedIDE\bin;%PATH%
"C:\Program Files\DevStudio\VC\bin\cl" /I"C:\Program Files\Tolq\ModanSys" /I"C:\Projekte\Demo\include" /I"C:\Program Files\DevStudio\VC\include" /I"C:\Program Files\DevStudio\VC\mfc\include" /MT /Zp8 /Gd /GR /c "C:\Temp\A1B2.cpp" /Fo"C:\Projekte\Demo\obj\PreZaehler.obj" > "C:\Projekte\Demo\TolqError.txt"
