# Microsoft Developer Studio Generated NMAKE File, Format Version 4.20
# ** DO NOT EDIT **

# TARGTYPE "Win32 (x86) Dynamic-Link Library" 0x0102

!IF "$(CFG)" == ""
CFG=Demo - Win32 Debug
!MESSAGE No configuration specified.  Defaulting to Demo - Win32 Debug.
!ENDIF

!IF "$(CFG)" != "Demo - Win32 Release" && "$(CFG)" !=\
 "Demo - Win32 Debug"
!MESSAGE Invalid configuration "$(CFG)" specified.
!MESSAGE You can specify a configuration when running NMAKE on this makefile
!MESSAGE by defining the macro CFG on the command line.  For example:
!MESSAGE 
!MESSAGE NMAKE /f "Demo.mak" CFG="Demo - Win32 Debug"
!MESSAGE 
!MESSAGE Possible choices for configuration are:
!MESSAGE 
!MESSAGE "Demo - Win32 Release" (based on "Win32 (x86) Dynamic-Link Library")
!MESSAGE "Demo - Win32 Debug" (based on "Win32 (x86) Dynamic-Link Library")
!MESSAGE 
!ERROR An invalid configuration is specified.
!ENDIF

!IF "$(OS)" == "Windows_NT"
NULL=
!ELSE
NULL=nul
!ENDIF
################################################################################
# Begin Project
# PROP Target_Last_Scanned "Demo - Win32 Debug"
CPP=cl.exe
RSC=rc.exe
MTL=mktyplib.exe

!IF  "$(CFG)" == "Demo - Win32 Release"

# PROP BASE Use_MFC 1
# PROP BASE Use_Debug_Libraries 0
# PROP BASE Output_Dir "Release"
# PROP BASE Intermediate_Dir "Release"
# PROP BASE Target_Dir ""
# PROP Use_MFC 1
# PROP Use_Debug_Libraries 0
# PROP Output_Dir "Release"
# PROP Intermediate_Dir "Release"
# PROP Target_Dir ""
OUTDIR=.\Release
INTDIR=.\Release
# Begin Custom Macros
OutDir=.\Release
# End Custom Macros

ALL : "$(OUTDIR)\Demo.dll" "$(OUTDIR)\Demo.bsc"\
 "$(OUTDIR)\regsvr32.trg"

CLEAN :
	-@erase "$(INTDIR)\Zaehler.obj"
	-@erase "$(INTDIR)\Zaehler.sbr"
	-@erase "$(INTDIR)\Fenster.obj"
	-@erase "$(INTDIR)\Fenster.sbr"
	-@erase "$(INTDIR)\stdafx.obj"
	-@erase "$(INTDIR)\User.obj"
	-@erase "$(INTDIR)\User.sbr"
	-@erase "$(INTDIR)\TolqCreate.obj"
	-@erase "$(INTDIR)\TolqCreate.sbr"
	-@erase "$(OUTDIR)\regsvr32.trg"
	-@erase "$(OUTDIR)\Demo.bsc"
	-@erase "$(OUTDIR)\Demo.dll"
	-@erase "$(OUTDIR)\Demo.exp"
	-@erase "$(OUTDIR)\Demo.lib"

"$(OUTDIR)" :
    if not exist "$(OUTDIR)/$(NULL)" mkdir "$(OUTDIR)"

# ADD BASE CPP /nologo /MT /W3 /GX /O2 /D "WIN32" /D "NDEBUG" /D "_WINDOWS" /YX /c
# ADD CPP /nologo /MT /W3 /GR /GX /O2 /I "C:\Programme\Modan\ModanSys" /I "." /I "." /D "WIN32" /D "NDEBUG"  /D "MODANDESIGNER_MFC_DIALOG_SUPPORT" /D "_WINDOWS" /FR /YX /c
CPP_PROJ=/nologo /MT /W3 /GR /GX /O2 /I "C:\Programme\Modan\ModanSys" /I "." /I "." /D "WIN32" /D "NDEBUG"  /D "MODANDESIGNER_MFC_DIALOG_SUPPORT" /D "_WINDOWS"\
 /FR"$(INTDIR)/" /Fp"$(INTDIR)/Demo.pch" /YX /Fo"$(INTDIR)/" /c
CPP_OBJS=.\Release/
CPP_SBRS=.\Release/
# ADD BASE MTL /nologo /D "NDEBUG" /win32
# ADD MTL /nologo /D "NDEBUG" /win32
MTL_PROJ=/nologo /D "NDEBUG" /win32
# ADD BASE RSC /l 0x407 /d "NDEBUG"
# ADD RSC /l 0x407 /d "NDEBUG"
BSC32=bscmake.exe
# ADD BASE BSC32 /nologo
# ADD BSC32 /nologo
BSC32_FLAGS=/nologo /o"$(OUTDIR)/Demo.bsc"
BSC32_SBRS= \
	"$(INTDIR)\Zaehler.sbr" \
	"$(INTDIR)\Fenster.sbr" \
	"$(INTDIR)\stdafx.sbr" \
	"$(INTDIR)\User.sbr" \
	"$(INTDIR)\TolqCreate.sbr" 

"$(OUTDIR)\Demo.bsc" : "$(OUTDIR)" $(BSC32_SBRS)
    $(BSC32) @<<
  $(BSC32_FLAGS) $(BSC32_SBRS)
<<

LINK32=link
# ADD BASE LINK32 comctl32.lib kernel32.lib user32.lib gdi32.lib winspool.lib comdlg32.lib advapi32.lib shell32.lib ole32.lib oleaut32.lib uuid.lib odbc32.lib odbccp32.lib /nologo /subsystem:windows /dll /machine:I386
# ADD LINK32 comctl32.lib kernel32.lib user32.lib gdi32.lib winspool.lib comdlg32.lib advapi32.lib shell32.lib ole32.lib oleaut32.lib uuid.lib odbc32.lib odbccp32.lib /nologo /subsystem:windows /dll /machine:I386
# SUBTRACT LINK32 /verbose
LINK32_FLAGS=comctl32.lib kernel32.lib user32.lib gdi32.lib winspool.lib comdlg32.lib\
 advapi32.lib shell32.lib ole32.lib oleaut32.lib uuid.lib odbc32.lib\
 odbccp32.lib /nologo /subsystem:windows /dll /incremental:no\
 /pdb:"$(OUTDIR)/Demo.pdb" /machine:I386 /def:".\Demo.def"\
 /out:"$(OUTDIR)/Demo.dll" /implib:"$(OUTDIR)/Demo.lib"
DEF_FILE= \
	".\Demo.def"
LINK32_OBJS= \
	"$(INTDIR)\Zaehler.obj" \
	"$(INTDIR)\PreZaehler.obj" \
	"$(INTDIR)\Fenster.obj" \
	"$(INTDIR)\PreFenster.obj" \
	"$(INTDIR)\stdafx.obj" \
	".\User.obj" \
	".\TolqCreate.obj" \
	".\TolqObject.obj" \
	"C:\Programme\Modan\ModanSys\MSVC\sorvaint.lib" 

"$(OUTDIR)\Demo.dll" : "$(OUTDIR)" $(DEF_FILE) $(LINK32_OBJS)
    $(LINK32) @<<
  $(LINK32_FLAGS) $(LINK32_OBJS)
<<

# Begin Custom Build - Registrierung
OutDir=.\Release
TargetPath=.\Release\Demo.dll
InputPath=.\Release\Demo.dll
SOURCE=$(InputPath)

"$(OutDir)\regsvr32.trg" : $(SOURCE) "$(INTDIR)" "$(OUTDIR)"
   regsvr32 /s /c "$(TargetPath)"
   echo regsvr32 exec. time > "$(OutDir)\regsvr32.trg"

# End Custom Build

!ELSEIF  "$(CFG)" == "Demo - Win32 Debug"

# PROP BASE Use_MFC 1
# PROP BASE Use_Debug_Libraries 1
# PROP BASE Output_Dir "Debug"
# PROP BASE Intermediate_Dir "Debug"
# PROP BASE Target_Dir ""
# PROP Use_MFC 1
# PROP Use_Debug_Libraries 1
# PROP Output_Dir "Debug"
# PROP Intermediate_Dir "Debug"
# PROP Target_Dir ""
OUTDIR=.\Debug
INTDIR=.\Debug
# Begin Custom Macros
OutDir=.\Debug
# End Custom Macros

ALL : "$(OUTDIR)\Demo.dll" "$(OUTDIR)\Demo.bsc"\
 "$(OUTDIR)\regsvr32.trg"

CLEAN :
	-@erase "$(INTDIR)\Zaehler.obj"
	-@erase "$(INTDIR)\Zaehler.sbr"
	-@erase "$(INTDIR)\Fenster.obj"
	-@erase "$(INTDIR)\Fenster.sbr"
	-@erase "$(INTDIR)\stdafx.obj"
	-@erase "$(INTDIR)\User.obj"
	-@erase "$(INTDIR)\User.sbr"
	-@erase "$(INTDIR)\vc40.idb"
	-@erase "$(INTDIR)\vc40.pdb"
	-@erase "$(INTDIR)\TolqCreate.obj"
	-@erase "$(INTDIR)\TolqCreate.sbr"
	-@erase "$(OUTDIR)\regsvr32.trg"
	-@erase "$(OUTDIR)\Demo.bsc"
	-@erase "$(OUTDIR)\Demo.dll"
	-@erase "$(OUTDIR)\Demo.exp"
	-@erase "$(OUTDIR)\Demo.ilk"
	-@erase "$(OUTDIR)\Demo.lib"
	-@erase "$(OUTDIR)\Demo.pdb"

"$(OUTDIR)" :
    if not exist "$(OUTDIR)/$(NULL)" mkdir "$(OUTDIR)"

# ADD BASE CPP /nologo /MTd /W3 /Gm /GX /Zi /Od /D "WIN32" /D "_DEBUG" /D "_WINDOWS" /YX /c
# ADD CPP /nologo /MTd /W3 /Gm /GR /GX /Zi /Od /I "C:\Programme\Modan\ModanSys" /I "." /I "." /D "WIN32" /D "_DEBUG"  /D "MODANDESIGNER_MFC_DIALOG_SUPPORT" /D "_WINDOWS" /FR /YX /c
CPP_PROJ=/nologo /MTd /W3 /Gm /GR /GX /Zi /Od /I "C:\Programme\Modan\ModanSys" /I "." /I "." /D "WIN32" /D "_DEBUG"  /D "MODANDESIGNER_MFC_DIALOG_SUPPORT" /D "_WINDOWS"\
 /FR"$(INTDIR)/" /Fp"$(INTDIR)/Demo.pch" /YX /Fo"$(INTDIR)/" /Fd"$(INTDIR)/"\
 /c
CPP_OBJS=.\Debug/
CPP_SBRS=.\Debug/
# ADD BASE MTL /nologo /D "_DEBUG" /win32
# ADD MTL /nologo /D "_DEBUG" /win32
MTL_PROJ=/nologo /D "_DEBUG" /win32
# ADD BASE RSC /l 0x407 /d "_DEBUG"
# ADD RSC /l 0x407 /d "_DEBUG"
BSC32=bscmake.exe
# ADD BASE BSC32 /nologo
# ADD BSC32 /nologo
BSC32_FLAGS=/nologo /o"$(OUTDIR)/Demo.bsc"
BSC32_SBRS= \
	"$(INTDIR)\Zaehler.sbr" \
	"$(INTDIR)\Fenster.sbr" \
	"$(INTDIR)\stdafx.sbr" \
	"$(INTDIR)\User.sbr" \
	"$(INTDIR)\TolqCreate.sbr" 

"$(OUTDIR)\Demo.bsc" : "$(OUTDIR)" $(BSC32_SBRS)
    $(BSC32) @<<
  $(BSC32_FLAGS) $(BSC32_SBRS)
<<

LINK32=link
# ADD BASE LINK32 comctl32.lib kernel32.lib user32.lib gdi32.lib winspool.lib comdlg32.lib advapi32.lib shell32.lib ole32.lib oleaut32.lib uuid.lib odbc32.lib odbccp32.lib /nologo /subsystem:windows /dll /debug /machine:I386
# ADD LINK32 comctl32.lib kernel32.lib user32.lib gdi32.lib winspool.lib comdlg32.lib advapi32.lib shell32.lib ole32.lib oleaut32.lib uuid.lib odbc32.lib odbccp32.lib /nologo /subsystem:windows /dll /debug /machine:I386
# SUBTRACT LINK32 /verbose
LINK32_FLAGS=comctl32.lib kernel32.lib user32.lib gdi32.lib winspool.lib comdlg32.lib\
 advapi32.lib shell32.lib ole32.lib oleaut32.lib uuid.lib odbc32.lib\
 odbccp32.lib /nologo /subsystem:windows /dll /incremental:yes\
 /pdb:"$(OUTDIR)/Demo.pdb" /debug /machine:I386 /def:".\Demo.def"\
 /out:"$(OUTDIR)/Demo.dll" /implib:"$(OUTDIR)/Demo.lib" 
DEF_FILE= \
".\Demo.def"
LINK32_OBJS= \
	"$(INTDIR)\Zaehler.obj" \
	".\PreZaehler.obj" \
	"$(INTDIR)\Fenster.obj" \
	".\PreFenster.obj" \
	"$(INTDIR)\stdafx.obj" \
	"$(INTDIR)\User.obj" \
	"$(INTDIR)\TolqCreate.obj" \
	"$(INTDIR)\TolqObject.obj" \
	"C:\Programme\Modan\ModanSys\MSVC\sorvaint.lib" 

"$(OUTDIR)\Demo.dll" : "$(OUTDIR)" $(DEF_FILE) $(LINK32_OBJS)
    $(LINK32) @<<
  $(LINK32_FLAGS) $(LINK32_OBJS)
<<

# Begin Custom Build - Registrierung
OutDir=.\Debug
TargetPath=.\Debug\Demo.dll
InputPath=.\Debug\Demo.dll
SOURCE=$(InputPath)

"$(OutDir)\regsvr32.trg" : $(SOURCE) "$(INTDIR)" "$(OUTDIR)"
   regsvr32 /s /c "$(TargetPath)"
   echo regsvr32 exec. time > "$(OutDir)\regsvr32.trg"

# End Custom Build

!ENDIF

.c{$(CPP_OBJS)}.obj:
   $(CPP) $(CPP_PROJ) $<  

.cpp{$(CPP_OBJS)}.obj:
   $(CPP) $(CPP_PROJ) $<  

.cxx{$(CPP_OBJS)}.obj:
   $(CPP) $(CPP_PROJ) $<  

.c{$(CPP_SBRS)}.sbr:
   $(CPP) $(CPP_PROJ) $<  

.cpp{$(CPP_SBRS)}.sbr:
   $(CPP) $(CPP_PROJ) $<  

.cxx{$(CPP_SBRS)}.sbr:
   $(CPP) $(CPP_PROJ) $<  

################################################################################
# Begin Target

# Name "Demo - Win32 Release"
# Name "Demo - Win32 Debug"

!IF  "$(CFG)" == "Demo - Win32 Release"

!ELSEIF  "$(CFG)" == "Demo - Win32 Debug"

!ENDIF 

################################################################################
# Begin Source File

SOURCE=".\Demo.def"

!IF  "$(CFG)" == "Demo - Win32 Release"

!ELSEIF  "$(CFG)" == "Demo - Win32 Debug"

!ENDIF 

# End Source File
################################################################################
# Begin Source File

SOURCE=".\Zaehler.cpp"

# End Source File
################################################################################
# Begin Source File

SOURCE=".\PreZaehler.obj"

# End Source File
################################################################################
# Begin Source File

SOURCE=".\Fenster.cpp"

# End Source File
################################################################################
# Begin Source File

SOURCE=".\PreFenster.obj"

# End Source File
################################################################################
# Begin Source File

SOURCE=".\stdafx.cpp"

# End Source File
################################################################################
# Begin Source File

SOURCE=".\Demo.rc"

# End Source File
################################################################################
# Begin Source File

SOURCE=".\TolqObject.obj"

# End Source File
################################################################################
# Begin Source File

SOURCE=".\TolqCreate.cpp"

# End Source File
################################################################################
# Begin Source File

SOURCE="C:\Programme\Modan\ModanSys\MSVC\sorvaint.lib"

!IF  "$(CFG)" == "Demo - Win32 Release"

!ELSEIF  "$(CFG)" == "Demo - Win32 Debug"

!ENDIF 

# End Source File
################################################################################
# Begin Source File

SOURCE=".\User.cpp"

# End Source File
# End Target
# End Project
################################################################################
