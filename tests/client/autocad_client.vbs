' A client of the stand-in CAD that shares no code with the program: it drives
' Vorn.PCADHost.Application over COM as a VBScript macro would drive AutoCAD, and expects the
' answers AutoCAD's ActiveX and command references document for what the program relies on.
'
'   cscript //nologo autocad_client.vbs FOLDER
'
' FOLDER holds unit_line.dxf (a line from 0,0 to 1,1). The server runs the sample drawing with
' client-picks.txt as its user. Prints one "ok:" or "FAIL:" line per check, "not modelled:" for
' AutoCAD's behaviour the stand-in does not have, and ends with "client: N failed"; the exit
' status is the number of failures.
'
' Every check is written as "ok = False", "ok = <test>", "Check ok, ...": under On Error Resume
' Next a test that raises leaves ok False, so it fails rather than being skipped. Wine's
' VBScript reads no typed array (VT_ARRAY|VT_R8: neither index, UBound nor For Each), so the
' coordinates are checked by raw_dispatch_client.c; this script checks what a macro sees
' without them.
Option Explicit
On Error Resume Next

Dim failures : failures = 0
Const kPi = 3.14159265358979

Sub Check(ok, what)
  If ok Then
    WScript.Echo "ok: " & what
  Else
    WScript.Echo "FAIL: " & what
    failures = failures + 1
  End If
End Sub

Sub NotModelled(what)
  WScript.Echo "not modelled: " & what
End Sub

' Whether the last call raised; clears the error either way.
Function Raised()
  Raised = (Err.Number <> 0)
  Err.Clear
End Function

Function Near(a, b)
  Near = (Abs(a - b) < 0.000001)
End Function

Dim ok

Dim folder : folder = WScript.Arguments(0)
Dim blockFile : blockFile = folder & "\unit_line.dxf"

Dim app, doc, ms, state
ok = False
Set app = CreateObject("Vorn.PCADHost.Application")
Set doc = app.ActiveDocument
Set ms = doc.ModelSpace
ok = (ms.Count > 0)
Check ok, "the application, its document and model space are reached through the ProgID"
ok = False
Set state = app.GetAcadState()
ok = state.IsQuiescent
Check ok, "GetAcadState answers while the CAD is idle, and it is idle"

' --- An unknown member raises 438 ("Object doesn't support this property or method").
Err.Clear
Dim unused : unused = app.NoSuchMember
ok = (Err.Number = 438)
Check ok, "an unknown member raises 438 (got " & Err.Number & ")"
Err.Clear

' --- System variables: AutoCAD's integers are Integer (VT_I2); SetVariable converts nothing
' ("AutoCAD は整数、文字、倍精度浮動小数点の値を要求します。間違ったデータ型を渡すと … エラー").
Sub CheckType(name, wanted, typeName)
  On Error Resume Next
  Dim found : found = -1
  found = VarType(doc.GetVariable(name))
  Check found = wanted, name & " is " & typeName & " (VarType " & found & ")"
End Sub
CheckType "SNAPMODE", vbInteger, "an Integer"
CheckType "ANGDIR", vbInteger, "an Integer"
CheckType "INSUNITS", vbInteger, "an Integer"
CheckType "INSUNITSDEFSOURCE", vbInteger, "an Integer"
CheckType "DIMSCALE", vbDouble, "a Double"
CheckType "ANGBASE", vbDouble, "a Double"
CheckType "LASTPOINT", vbArray + vbDouble, "an array of Doubles"
CheckType "CLAYER", vbString, "a String"

' Whether SetVariable takes the value; the error is cleared either way.
Function Takes(name, value)
  On Error Resume Next
  Err.Clear
  doc.SetVariable name, value
  Takes = (Err.Number = 0)
  Err.Clear
End Function
Check Not Takes("SNAPMODE", CLng(1)), "SetVariable refuses a Long for the Integer SNAPMODE"
Check Not Takes("SNAPMODE", CDbl(1)), "SetVariable refuses a Double for the Integer SNAPMODE"
Check Not Takes("SNAPMODE", True), "SetVariable refuses a Boolean for the Integer SNAPMODE"
ok = False
ok = Takes("SNAPMODE", CInt(1)) And doc.GetVariable("SNAPMODE") = 1
Check ok, "SetVariable takes an Integer for SNAPMODE"
Takes "SNAPMODE", CInt(0)
Check Not Takes("DIMSCALE", CInt(2)), "SetVariable refuses an Integer for the real DIMSCALE"
ok = False
ok = Takes("DIMSCALE", CDbl(2)) And doc.GetVariable("DIMSCALE") = 2
Check ok, "SetVariable takes a Double for DIMSCALE"
Check Not Takes("CLAYER", CInt(0)), "SetVariable refuses an Integer for the text CLAYER"
Check Takes("BLIPMODE", CInt(1)), "BLIPMODE, obsolete, still takes an Integer"
Takes "BLIPMODE", CInt(0)

' --- Collections: Item takes an index or a name; Add of an existing layer returns it; a
' selection set's name may be added once.
Dim layer, layerCount, ss, ss2
ok = False
Set layer = doc.Layers.Item("0")
ok = (layer.Name = "0")
Check ok, "Layers.Item(""0"") finds the layer by name"
ok = False
Set layer = doc.Layers.Item(0)
ok = (Len(layer.Name) > 0)
Check ok, "Layers.Item(0) finds a layer by index"
Err.Clear
Set layer = doc.Layers.Item("NO SUCH LAYER")
Check Raised(), "Layers.Item of a name not in the table raises"
ok = False
layerCount = doc.Layers.Count
Set layer = doc.Layers.Add("0")
ok = (layer.Name = "0" And doc.Layers.Count = layerCount)
Check ok, "Layers.Add of an existing name returns that layer"
ok = False
Set ss = doc.SelectionSets.Add("CLIENT_SET")
ok = (ss.Count = 0)
Check ok, "SelectionSets.Add makes a new, empty set"
Err.Clear
Set ss2 = doc.SelectionSets.Add("CLIENT_SET")
Check Raised(), "SelectionSets.Add of an existing name raises"
ok = False
Set ss2 = doc.SelectionSets.Item("CLIENT_SET")
ok = (ss2.Name = "CLIENT_SET")
Check ok, "SelectionSets.Item finds a set by name"
NotModelled "Blocks listing *Model_Space and *Paper_Space"

' --- Entities: the names the building pick reads.
Dim i, name, names, wellNamed
names = "|AcDbLine|AcDbCircle|AcDbArc|AcDbEllipse|AcDbPolyline|AcDb2dPolyline|AcDb3dPolyline|AcDbText|AcDbBlockReference|"
ok = False
wellNamed = True
For i = 0 To ms.Count - 1
  name = "?"
  name = ms.Item(i).EntityName
  If InStr(names, "|" & name & "|") = 0 Then
    wellNamed = False
    WScript.Echo "  entity " & i & " is named " & name
  End If
Next
ok = wellNamed
Check ok, "every entity of the sample answers one of AutoCAD's EntityName values"

' --- -INSERT as the program types it (the geometry is raw_dispatch_client.c's).
Dim before
Takes "INSUNITSDEFSOURCE", CInt(4)
ok = False
before = ms.Count
doc.SendCommand "-INSERT" & vbCr & """*" & blockFile & """" & vbCr & "0,0 1 0" & vbCr
ok = (ms.Count = before + 1 And ms.Item(ms.Count - 1).EntityName = "AcDbLine")
Check ok, "an exploded insertion typed in full adds the file's line"
ok = False
ok = state.IsQuiescent
Check ok, "the CAD is idle when a fully typed insertion returns"
ms.Item(ms.Count - 1).Delete
NotModelled "an exploded insertion adds no block definition (the stand-in keeps one named after the file)"
ok = False
before = ms.Count
doc.SendCommand "-INSERT" & vbCr & """" & blockFile & """" & vbCr & "10,10" & vbCr & "1.0" & vbCr & "30" & vbCr
ok = (ms.Count = before)
Check ok, "point, X scale and Y scale of a block kept whole place nothing before the rotation"
ok = False
doc.SendCommand "-INSERT" & vbCr & """" & blockFile & """" & vbCr & "10,10" & vbCr & "1.0" & vbCr & "30" & vbCr & "0" & vbCr
ok = (ms.Count = before + 1 And ms.Item(ms.Count - 1).EntityName = "AcDbBlockReference")
Check ok, "point, X scale, Y scale and rotation place one reference"
ms.Item(ms.Count - 1).Delete
' The user's point (script: insert 5,5) ends an insertion whose options came first.
ok = False
before = ms.Count
doc.SendCommand "-INSERT" & vbCr & """*" & blockFile & """" & vbCr & "S" & vbCr & "1" & vbCr & "R" & vbCr & "0" & vbCr
ok = (ms.Count = before + 1)
Check ok, "the user's insertion point ends an insertion typed with its options"
ms.Item(ms.Count - 1).Delete
NotModelled "SendCommand returning as soon as the user input begins, IsQuiescent false until the pick"

' --- GetAngle counts from ANGBASE, GetOrientation from east ("Considers the setting of the
' ANGBASE system variable"; "Ignores the setting of the ANGBASE system variable"). The user
' shows a direction at 120 degrees both times.
Dim angle
Takes "ANGBASE", kPi / 2
ok = False
angle = -1
angle = doc.Utility.GetAngle(, "Angle: ")
ok = Near(angle, 30 * kPi / 180)
Check ok, "GetAngle of a direction at 120 degrees with ANGBASE 90 answers 30 degrees (" & angle & ")"
ok = False
angle = -1
angle = doc.Utility.GetOrientation(, "Angle: ")
ok = Near(angle, 120 * kPi / 180)
Check ok, "GetOrientation of the same direction answers 120 degrees (" & angle & ")"
Takes "ANGBASE", CDbl(0)

' --- Cancels raise (script: cancel, cancel).
Err.Clear
Dim pt : pt = doc.Utility.GetPoint(, "Point: ")
Check Raised(), "GetPoint cancelled by the user raises"
Err.Clear
ss.SelectOnScreen
ok = Raised()
ok = ok And ss.Count = 0
Check ok, "SelectOnScreen cancelled by the user raises and selects nothing"
ss.Delete
Err.Clear

NotModelled "UCS (typed points, LASTPOINT and ID in UCS), calls refused while busy (the view: raw_dispatch_client.c)"

WScript.Echo "client: " & failures & " failed"
app.Quit
WScript.Quit failures
