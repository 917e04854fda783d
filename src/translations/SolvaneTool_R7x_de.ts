<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>AccessPortSettingsDialog</name>
    <message>
        <source>Interface Settings</source>
        <translation>Schnittstelleneinstellungen</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Route Transport Packets</source>
        <translation>Transportpakete weiterleiten</translation>
    </message>
    <message>
        <source>true (=enabled; show transport communication)</source>
        <translation>wahr (=aktiviert; Transportkommunikation anzeigen)</translation>
    </message>
    <message>
        <source>false (= disabled)</source>
        <translation>falsch (= deaktiviert)</translation>
    </message>
    <message>
        <source>Layer</source>
        <translation>Schicht</translation>
    </message>
    <message>
        <source>Domain Address RF</source>
        <translation>Domänenadresse RF</translation>
    </message>
    <message>
        <source>Filter RF Domain Address</source>
        <translation>RF-Domänenadresse filtern</translation>
    </message>
    <message>
        <source>true (=enabled)</source>
        <translation>wahr (=aktiviert)</translation>
    </message>
    <message>
        <source>false (=disabled, route all)</source>
        <translation>falsch (=deaktiviert, alles weiterleiten)</translation>
    </message>
    <message>
        <source>Protocol</source>
        <translation>Protokoll</translation>
    </message>
    <message>
        <source>Mask Version</source>
        <translation>Maskenversion</translation>
    </message>
    <message>
        <source>Serial Number</source>
        <translation>Seriennummer</translation>
    </message>
    <message>
        <source>Media Types</source>
        <translation>Medientypen</translation>
    </message>
    <message>
        <source>Individual Address</source>
        <translation>Physikalische Adresse</translation>
    </message>
    <message>
        <source>Manufacturer</source>
        <translation>Hersteller</translation>
    </message>
    <message>
        <source>Tunneling User</source>
        <translation>Tunneling-Benutzer</translation>
    </message>
    <message>
        <source>1 (management)</source>
        <translation>1 (Management)</translation>
    </message>
    <message>
        <source>Tunneling Password</source>
        <translation>Tunneling-Passwort</translation>
    </message>
    <message>
        <source>Authentication Code (optional)</source>
        <translation>Authentifizierungscode (optional)</translation>
    </message>
</context>
<context>
    <name>BusMonitorDialog</name>
    <message>
        <source>Commands</source>
        <translation>Befehle</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Leeren</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>Ctrl+S</source>
        <translation>Ctrl+S</translation>
    </message>
    <message>
        <source>Save as...</source>
        <translation>Speichern unter...</translation>
    </message>
    <message>
        <source>Ctrl+Alt+S</source>
        <translation>Ctrl+Alt+S</translation>
    </message>
    <message>
        <source>SolvaneTelList</source>
        <translation>SolvaneTelListe</translation>
    </message>
</context>
<context>
    <name>BusMonitorModel</name>
    <message>
        <source>Direction</source>
        <translation>Richtung</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Typ</translation>
    </message>
    <message>
        <source>Data</source>
        <translation>Daten</translation>
    </message>
    <message>
        <source>ID</source>
        <translation>ID</translation>
    </message>
    <message>
        <source>EEP/RORG</source>
        <translation>EEP/RORG</translation>
    </message>
    <message>
        <source>RSSI</source>
        <translation>RSSI</translation>
    </message>
</context>
<context>
    <name>BusMonitorPage</name>
    <message>
        <source>Clear the telegram view</source>
        <translation>Die Telegrammansicht leeren</translation>
    </message>
    <message>
        <source>Telegram List</source>
        <translation>Telegrammliste</translation>
    </message>
    <message>
        <source>Commands</source>
        <translation>Befehle</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Leeren</translation>
    </message>
    <message>
        <source>Capture Interfaces</source>
        <translation>Aufzeichnende Schnittstellen</translation>
    </message>
    <message>
        <source>Detail View</source>
        <translation>Detailansicht</translation>
    </message>
    <message>
        <source>Filter View</source>
        <translation>Filteransicht</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>Interpretation</source>
        <translation>Interpretation</translation>
    </message>
    <message>
        <source>x</source>
        <translation>x</translation>
    </message>
</context>
<context>
    <name>ConfigureBaseID</name>
    <message>
        <source>Base ID</source>
        <translation>Basis-ID</translation>
    </message>
    <message>
        <source>Set ID</source>
        <translation>ID setzen</translation>
    </message>
    <message>
        <source>Remaining Cycles</source>
        <translation>Verbleibende Zyklen</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Identifies the number of times the EnOcean Base ID can be written. If the value is 0 the ID can no longer be written.

The ID base is used for sending Enocean telegrams where the send ID is the base ID + the channel number - 1. 
It&apos;s useful to change ID if you have two devices with the same ID.</source>
        <translation>Gibt an, wie oft die EnOcean-Basis-ID noch geschrieben werden kann. Beim Wert 0 kann die ID nicht mehr geschrieben werden.

Die Basis-ID dient zum Senden von EnOcean-Telegrammen; die Sende-ID ist die Basis-ID + Kanalnummer - 1. 
Ein Wechsel ist sinnvoll, wenn zwei Geräte dieselbe ID haben.</translation>
    </message>
    <message>
        <source>Runtime Error</source>
        <translation>Laufzeitfehler</translation>
    </message>
    <message>
        <source>Base ID is 4 Octets</source>
        <translation>Die Basis-ID hat 4 Oktette</translation>
    </message>
    <message>
        <source>Are you sure you want to configure the device&apos;s EnOcean Base ID?</source>
        <translation>Soll die EnOcean-Basis-ID des Geräts wirklich gesetzt werden?</translation>
    </message>
    <message>
        <source>You can only change the Base ID a limited number of times. Setting the Base ID will reduce the Remaining Cycle count to %1</source>
        <translation>Die Basis-ID kann nur begrenzt oft geändert werden. Das Setzen verringert die verbleibenden Zyklen auf %1</translation>
    </message>
    <message>
        <source>The remote connection was terminated</source>
        <translation>Die Fernverbindung wurde beendet</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Warnung</translation>
    </message>
</context>
<context>
    <name>ConflictEditorDialog</name>
    <message>
        <source>Conflict Editor Dialog</source>
        <translation>Konflikte auflösen</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Abort</source>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>ConflictModel</name>
    <message>
        <source>Ch</source>
        <translation>Kan.</translation>
    </message>
    <message>
        <source>Local Configuration</source>
        <translation>Lokale Konfiguration</translation>
    </message>
    <message>
        <source>Remote Configuration</source>
        <translation>Gerätekonfiguration</translation>
    </message>
    <message>
        <source>IDs</source>
        <translation>IDs</translation>
    </message>
    <message>
        <source>Action</source>
        <translation>Aktion</translation>
    </message>
    <message>
        <source>Modified</source>
        <translation>Geändert</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>-</source>
        <translation>-</translation>
    </message>
</context>
<context>
    <name>CustomFilterView</name>
    <message>
        <source>A filter could be a simply filter, such as</source>
        <translation>Ein Filter kann ein einfacher Filter sein, etwa</translation>
    </message>
    <message>
        <source>Or a complex filter,</source>
        <translation>Oder ein zusammengesetzter Filter,</translation>
    </message>
    <message>
        <source>Note, the only restriction is that an expression uses either &quot;and&quot; or &quot;or&quot; to join its terms, never both.</source>
        <translation>Einzige Einschränkung: Ein Ausdruck verbindet seine Terme entweder mit &quot;and&quot; oder mit &quot;or&quot;, nie mit beiden.</translation>
    </message>
    <message>
        <source>Operators supported are:</source>
        <translation>Unterstützte Operatoren:</translation>
    </message>
    <message>
        <source>Form</source>
        <translation>Formular</translation>
    </message>
    <message>
        <source>&lt;Error&gt;</source>
        <translation>&lt;Fehler&gt;</translation>
    </message>
    <message>
        <source>Filter expression</source>
        <translation>Filterausdruck</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Hilfe</translation>
    </message>
    <message>
        <source>select a telegram in the telegram view</source>
        <translation>ein Telegramm in der Telegrammansicht auswählen</translation>
    </message>
    <message>
        <source>Keys</source>
        <translation>Schlüssel</translation>
    </message>
</context>
<context>
    <name>DetailFilterForms</name>
    <message>
        <source>That match</source>
        <translation>Die passen</translation>
    </message>
    <message>
        <source>That do not match</source>
        <translation>Die nicht passen</translation>
    </message>
    <message>
        <source>Form</source>
        <translation>Formular</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Hinzufügen</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Entfernen</translation>
    </message>
</context>
<context>
    <name>Display</name>
    <message>
        <source>Page</source>
        <translation>Seite</translation>
    </message>
    <message>
        <source>The remote connection was terminated</source>
        <translation>Die Fernverbindung wurde beendet</translation>
    </message>
    <message>
        <source>Delete all links</source>
        <translation>Alle Verknüpfungen löschen</translation>
    </message>
    <message>
        <source>Send Link (Link with Actutor)</source>
        <translation>Verknüpfung senden (mit Aktor verknüpfen)</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Enter Learn Mode (Add Link)</source>
        <translation>Lernmodus starten (Verknüpfung hinzufügen)</translation>
    </message>
    <message>
        <source>Enter Learn Mode (Delete Link)</source>
        <translation>Lernmodus starten (Verknüpfung löschen)</translation>
    </message>
    <message>
        <source>Exit Learn Mode</source>
        <translation>Lernmodus beenden</translation>
    </message>
    <message>
        <source>Eno ID [%1]</source>
        <translation>Eno-ID [%1]</translation>
    </message>
    <message>
        <source>Channel %1 %2</source>
        <translation>Kanal %1 %2</translation>
    </message>
    <message>
        <source>Action %1</source>
        <translation>Aktion %1</translation>
    </message>
    <message>
        <source>SecTeach-in %1</source>
        <translation>SecTeach-in %1</translation>
    </message>
    <message>
        <source>SecTeach-in</source>
        <translation>SecTeach-in</translation>
    </message>
</context>
<context>
    <name>DisplayPage</name>
    <message>
        <source>Fetching...</source>
        <translation>Wird geladen...</translation>
    </message>
    <message>
        <source>[CHANNEL TYPE]</source>
        <translation>[KANALTYP]</translation>
    </message>
    <message>
        <source>[CHANNEL ID]</source>
        <translation>[KANAL-ID]</translation>
    </message>
    <message>
        <source>In Learn Mode (Add Link) 
Wait for ENO telegram...</source>
        <translation>Im Lernmodus (Verknüpfung hinzufügen) 
Warte auf ENO-Telegramm...</translation>
    </message>
    <message>
        <source>In Learn Mode (Delete Link) 
Wait for ENO telegram...</source>
        <translation>Im Lernmodus (Verknüpfung löschen) 
Warte auf ENO-Telegramm...</translation>
    </message>
    <message>
        <source>Sending ENO telegram...</source>
        <translation>Sende ENO-Telegramm...</translation>
    </message>
</context>
<context>
    <name>EnumFilterView</name>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>Wert</translation>
    </message>
</context>
<context>
    <name>FilterView</name>
    <message>
        <source>Remove Selected</source>
        <translation>Ausgewählte entfernen</translation>
    </message>
    <message>
        <source>Remove selected filter</source>
        <translation>Ausgewählten Filter entfernen</translation>
    </message>
    <message>
        <source>Remove All</source>
        <translation>Alle entfernen</translation>
    </message>
    <message>
        <source>Remove all filters</source>
        <translation>Alle Filter entfernen</translation>
    </message>
    <message>
        <source>Filter</source>
        <translation>Filter</translation>
    </message>
    <message>
        <source>Filters</source>
        <translation>Filter</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Neu</translation>
    </message>
    <message>
        <source>Add new filter</source>
        <translation>Neuen Filter hinzufügen</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Entf.</translation>
    </message>
    <message>
        <source>Up</source>
        <translation>Auf</translation>
    </message>
    <message>
        <source>Move selected filter up</source>
        <translation>Ausgewählten Filter nach oben schieben</translation>
    </message>
    <message>
        <source>Down</source>
        <translation>Ab</translation>
    </message>
    <message>
        <source>Move selected filter down</source>
        <translation>Ausgewählten Filter nach unten schieben</translation>
    </message>
    <message>
        <source>Revert</source>
        <translation>Zurück</translation>
    </message>
    <message>
        <source>Revert changes</source>
        <translation>Änderungen zurücksetzen</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Setzen</translation>
    </message>
    <message>
        <source>Apply filter changes and update the telegram view.</source>
        <translation>Filteränderungen anwenden und die Telegrammansicht aktualisieren.</translation>
    </message>
    <message>
        <source>&lt;Filter name&gt;</source>
        <translation>&lt;Filtername&gt;</translation>
    </message>
</context>
<context>
    <name>KnxAddressFilterView</name>
    <message>
        <source>New address ...</source>
        <translation>Neue Adresse ...</translation>
    </message>
    <message>
        <source>Dec</source>
        <translation>Dez</translation>
    </message>
    <message>
        <source>Hex</source>
        <translation>Hex</translation>
    </message>
    <message>
        <source>Address Type (AT)</source>
        <translation>Adresstyp (AT)</translation>
    </message>
    <message>
        <source>Individual</source>
        <translation>Physikalisch</translation>
    </message>
    <message>
        <source>Group</source>
        <translation>Gruppe</translation>
    </message>
</context>
<context>
    <name>KnxApciFilterView</name>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>Wert</translation>
    </message>
</context>
<context>
    <name>KnxTpduFilterView</name>
    <message>
        <source>All unnumbered data packets</source>
        <translation>Alle nicht nummerierten Datenpakete</translation>
    </message>
    <message>
        <source>All numbered data packets</source>
        <translation>Alle nummerierten Datenpakete</translation>
    </message>
    <message>
        <source>All unnumbered control packets</source>
        <translation>Alle nicht nummerierten Steuerpakete</translation>
    </message>
    <message>
        <source>All numbered control packets</source>
        <translation>Alle nummerierten Steuerpakete</translation>
    </message>
    <message>
        <source>Open transport connection</source>
        <translation>Transportverbindung öffnen</translation>
    </message>
    <message>
        <source>Close transport connection</source>
        <translation>Transportverbindung schließen</translation>
    </message>
    <message>
        <source>T-Ack</source>
        <translation>T-Ack</translation>
    </message>
    <message>
        <source>T-Nack</source>
        <translation>T-Nack</translation>
    </message>
    <message>
        <source>Form</source>
        <translation>Formular</translation>
    </message>
</context>
<context>
    <name>LanguageDialog</name>
    <message>
        <source>Select Application Language</source>
        <translation>Programmsprache wählen</translation>
    </message>
    <message>
        <source>Select Language</source>
        <translation>Sprache wählen</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>LanguageTranslation</name>
    <message>
        <source>Exception</source>
        <translation>Ausnahme</translation>
    </message>
    <message>
        <source>The remote device did not respond. Please check the individual address</source>
        <translation>Das Gerät hat nicht geantwortet. Bitte prüfen Sie die physikalische Adresse</translation>
    </message>
    <message>
        <source>The remote device rejected the request</source>
        <translation>Das Gerät hat die Anfrage abgelehnt</translation>
    </message>
    <message>
        <source>Unknown Exception</source>
        <translation>Unbekannte Ausnahme</translation>
    </message>
    <message>
        <source>%1:
Unknown Exception</source>
        <translation>%1:
Unbekannte Ausnahme</translation>
    </message>
</context>
<context>
    <name>LinkDialog</name>
    <message>
        <source>Device Address</source>
        <translation>Geräteadresse</translation>
    </message>
    <message>
        <source>Read Learn</source>
        <translation>Auslesen</translation>
    </message>
    <message>
        <source>Remote Device Session</source>
        <translation>Fernsitzung</translation>
    </message>
    <message>
        <source>Device Name</source>
        <translation>Gerätename</translation>
    </message>
    <message>
        <source>Toggle Bus Monitor View</source>
        <translation>Busmonitor ein/aus</translation>
    </message>
    <message>
        <source>Bus Monitor View</source>
        <translation>Busmonitor</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>Start Remote Session</source>
        <translation>Fernsitzung starten</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Stopp</translation>
    </message>
    <message>
        <source>Stop Remote Session</source>
        <translation>Fernsitzung beenden</translation>
    </message>
    <message>
        <source>LCD</source>
        <translation>LCD</translation>
    </message>
    <message>
        <source>Interactive Remote Control Session</source>
        <translation>Interaktive Fernbedienung</translation>
    </message>
    <message>
        <source>id</source>
        <translation>ID</translation>
    </message>
    <message>
        <source>Manage the Base ID</source>
        <translation>Basis-ID verwalten</translation>
    </message>
    <message>
        <source>Write</source>
        <translation>Schreiben</translation>
    </message>
    <message>
        <source>Write All Channels</source>
        <translation>Alle Kanäle schreiben</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Aktualisieren</translation>
    </message>
    <message>
        <source>Refresh Links and Security Data</source>
        <translation>Links und Sicherheitsdaten aktualisieren</translation>
    </message>
    <message>
        <source>decimal</source>
        <translation>dezimal</translation>
    </message>
    <message>
        <source>hexadecimal</source>
        <translation>hexadezimal</translation>
    </message>
    <message>
        <source>Starting Session</source>
        <translation>Sitzung wird gestartet</translation>
    </message>
    <message>
        <source>Reading Configuration...</source>
        <translation>Konfiguration wird gelesen...</translation>
    </message>
    <message>
        <source>Reading Values...</source>
        <translation>Werte werden gelesen...</translation>
    </message>
    <message>
        <source>Refreshing data</source>
        <translation>Daten werden aktualisiert</translation>
    </message>
    <message>
        <source>Reading Device Address</source>
        <translation>Geräteadresse wird gelesen</translation>
    </message>
    <message>
        <source>Switching LED off</source>
        <translation>LED wird ausgeschaltet</translation>
    </message>
    <message>
        <source>Writing ...</source>
        <translation>Schreibe ...</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Warnung</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Warning!</source>
        <translation>Warnung!</translation>
    </message>
    <message>
        <source>The current Configuration was created for another Solvane device type!
Do you want to stop the read operation ?</source>
        <translation>Die aktuelle Konfiguration wurde für einen anderen Solvane-Gerätetyp erstellt!
Möchten Sie das Lesen abbrechen?</translation>
    </message>
    <message>
        <source>The current Configuration was created for another Solvane device type. It is not compatible with the remote device!</source>
        <translation>Die aktuelle Konfiguration wurde für einen anderen Solvane-Gerätetyp erstellt. Sie ist mit dem Gerät nicht kompatibel!</translation>
    </message>
    <message>
        <source>Keep</source>
        <translation>Behalten</translation>
    </message>
    <message>
        <source>Overwrite</source>
        <translation>Überschreiben</translation>
    </message>
    <message>
        <source>Warning: Secure Device Data conflict(s)</source>
        <translation>Warnung: Konflikt(e) bei sicheren Gerätedaten</translation>
    </message>
    <message>
        <source>How would you like to resolve this?
You can Keep your Secure Device Datas, or Overwrite them with the Secure Device Datas from the remote device.</source>
        <translation>Wie möchten Sie den Konflikt lösen?
Sie können Ihre sicheren Gerätedaten behalten oder sie mit den sicheren Gerätedaten des Geräts überschreiben.</translation>
    </message>
    <message>
        <source>The remote connection was terminated</source>
        <translation>Die Fernverbindung wurde beendet</translation>
    </message>
    <message>
        <source>This device has not been configured for KNX.
To configure the EnOcean links you have to program the device with ETS first</source>
        <translation>Dieses Gerät ist nicht für KNX konfiguriert.
Um die EnOcean-Links zu konfigurieren, müssen Sie das Gerät zuerst mit der ETS programmieren</translation>
    </message>
    <message>
        <source>Duplicate link discovered, resetting!
[Channel %1 Device Nr %2]</source>
        <translation>Doppelter Link gefunden, wird zurückgesetzt!
[Kanal %1 Gerät Nr. %2]</translation>
    </message>
    <message>
        <source>Are you sure you want to refresh the links and security data from the device?</source>
        <translation>Möchten Sie die Links und Sicherheitsdaten wirklich vom Gerät neu lesen?</translation>
    </message>
    <message>
        <source>This will overwrite all your changes.</source>
        <translation>Dabei werden alle Ihre Änderungen überschrieben.</translation>
    </message>
    <message>
        <source>Found device in programming mode:
Address hex = %1
Address dec = %2
Switch off LED?</source>
        <translation>Gerät im Programmiermodus gefunden:
Adresse hex = %1
Adresse dez = %2
LED ausschalten?</translation>
    </message>
    <message>
        <source>Are you sure you want to write the links and security data to the device?</source>
        <translation>Möchten Sie die Links und Sicherheitsdaten wirklich in das Gerät schreiben?</translation>
    </message>
    <message>
        <source>This function will additionally reset the device.</source>
        <translation>Das Gerät wird dabei zusätzlich neu gestartet.</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Zurücksetzen</translation>
    </message>
    <message>
        <source>One or more EnOcean ID&apos;s have been modified...</source>
        <translation>Eine oder mehrere EnOcean-IDs wurden geändert...</translation>
    </message>
    <message>
        <source>Do you want to Write these changes to the Solvane device or Reset the ID&apos;s to their original values?</source>
        <translation>Möchten Sie die Änderungen in das Solvane-Gerät schreiben oder die IDs auf ihre ursprünglichen Werte zurücksetzen?</translation>
    </message>
    <message>
        <source>There is no configuration to save yet: start a session or open a file first</source>
        <translation>Es gibt noch keine Konfiguration zum Speichern: starten Sie zuerst eine Sitzung oder öffnen Sie eine Datei</translation>
    </message>
</context>
<context>
    <name>LinkModel</name>
    <message>
        <source>Channel number</source>
        <translation>Kanalnummer</translation>
    </message>
    <message>
        <source>Secure</source>
        <translation>Sicher</translation>
    </message>
    <message>
        <source>Function</source>
        <translation>Funktion</translation>
    </message>
    <message>
        <source>Device</source>
        <translation>Gerät</translation>
    </message>
    <message>
        <source>EEP</source>
        <translation>EEP</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>Titel</translation>
    </message>
    <message>
        <source>ID 1</source>
        <translation>ID 1</translation>
    </message>
    <message>
        <source>ID 2</source>
        <translation>ID 2</translation>
    </message>
    <message>
        <source>ID 3</source>
        <translation>ID 3</translation>
    </message>
    <message>
        <source>ID 4</source>
        <translation>ID 4</translation>
    </message>
    <message>
        <source>Is channel secure or insecure</source>
        <translation>Ist der Kanal gesichert oder ungesichert</translation>
    </message>
    <message>
        <source>Channel mode</source>
        <translation>Kanalmodus</translation>
    </message>
    <message>
        <source>EEP (EnOcean Equipment Profile)</source>
        <translation>EEP (EnOcean Equipment Profile)</translation>
    </message>
    <message>
        <source>User friendly title</source>
        <translation>Benutzerfreundlicher Titel</translation>
    </message>
    <message>
        <source>EnOcean ID of first link</source>
        <translation>EnOcean-ID der ersten Verknüpfung</translation>
    </message>
    <message>
        <source>EnOcean ID of second link</source>
        <translation>EnOcean-ID der zweiten Verknüpfung</translation>
    </message>
    <message>
        <source>EnOcean ID of third link</source>
        <translation>EnOcean-ID der dritten Verknüpfung</translation>
    </message>
    <message>
        <source>EnOcean ID of fourth link</source>
        <translation>EnOcean-ID der vierten Verknüpfung</translation>
    </message>
    <message>
        <source>Channel Security</source>
        <translation>Kanalsicherheit</translation>
    </message>
    <message>
        <source>Device Security</source>
        <translation>Gerätesicherheit</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>&amp;New</source>
        <translation>&amp;Neu</translation>
    </message>
    <message>
        <source>Create a new solvane configuration file</source>
        <translation>Eine neue Solvane-Konfigurationsdatei anlegen</translation>
    </message>
    <message>
        <source>&amp;New KNX telegram list</source>
        <translation>&amp;Neue KNX-Telegrammliste</translation>
    </message>
    <message>
        <source>Create a new KNX telegram list file</source>
        <translation>Eine neue KNX-Telegrammliste anlegen</translation>
    </message>
    <message>
        <source>&amp;About</source>
        <translation>Ü&amp;ber</translation>
    </message>
    <message>
        <source>Show the application&apos;s About box</source>
        <translation>Informationen über das Programm anzeigen</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Hilfe</translation>
    </message>
    <message>
        <source>F1</source>
        <translation>F1</translation>
    </message>
    <message>
        <source>Open the manual</source>
        <translation>Das Handbuch öffnen</translation>
    </message>
    <message>
        <source>&amp;Language</source>
        <translation>&amp;Sprache</translation>
    </message>
    <message>
        <source>Open the language dialog</source>
        <translation>Den Sprachdialog öffnen</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>&amp;Settings</source>
        <translation>&amp;Einstellungen</translation>
    </message>
    <message>
        <source>?</source>
        <translation>?</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Datei</translation>
    </message>
    <message>
        <source>Link configuration and bus monitor tool for EnOcean and KNX for the Solvane R7x product line</source>
        <translation>Linkkonfigurations- und Busmonitorwerkzeug für EnOcean und KNX für die Produktlinie Solvane R7x</translation>
    </message>
    <message>
        <source>The manual could not be opened. Open it with a PDF viewer:
%1</source>
        <translation>Das Handbuch konnte nicht geöffnet werden. Öffnen Sie es mit einem PDF-Betrachter:
%1</translation>
    </message>
</context>
<context>
    <name>NumbersFilterView</name>
    <message>
        <source>New value ...</source>
        <translation>Neuer Wert ...</translation>
    </message>
    <message>
        <source>Hex</source>
        <translation>Hex</translation>
    </message>
    <message>
        <source>Dec</source>
        <translation>Dez</translation>
    </message>
</context>
<context>
    <name>QCoreApplication</name>
    <message>
        <source>It&apos;s not allowed to remove an internal filter</source>
        <translation>Ein interner Filter darf nicht entfernt werden</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>Loading ...</source>
        <translation>Lade ...</translation>
    </message>
    <message>
        <source>Unused</source>
        <translation>Unbenutzt</translation>
    </message>
    <message>
        <source>Sensor</source>
        <translation>Sensor</translation>
    </message>
    <message>
        <source>Actuator</source>
        <translation>Aktor</translation>
    </message>
    <message>
        <source>Control</source>
        <translation>Steuerung</translation>
    </message>
    <message>
        <source>Unknown</source>
        <translation>Unbekannt</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Keine</translation>
    </message>
    <message>
        <source>Use from local</source>
        <translation>Lokal übernehmen</translation>
    </message>
    <message>
        <source>Use from device</source>
        <translation>Vom Gerät übernehmen</translation>
    </message>
    <message>
        <source>UNUSED</source>
        <translation>UNBENUTZT</translation>
    </message>
    <message>
        <source>Free</source>
        <translation>Frei</translation>
    </message>
    <message>
        <source>Runtime error, expected a DisplayPage</source>
        <translation>Laufzeitfehler, DisplayPage erwartet</translation>
    </message>
    <message>
        <source>Eno Data</source>
        <translation>Eno-Daten</translation>
    </message>
    <message>
        <source>KNX</source>
        <translation>KNX</translation>
    </message>
    <message>
        <source>Eno Teach-In</source>
        <translation>Eno-Teach-In</translation>
    </message>
    <message>
        <source>Eno Teach-In (Sec)</source>
        <translation>Eno-Teach-In (sicher)</translation>
    </message>
    <message>
        <source>PC</source>
        <translation>PC</translation>
    </message>
    <message>
        <source>Local</source>
        <translation>Lokal</translation>
    </message>
</context>
<context>
    <name>RemoteControl</name>
    <message>
        <source>The Remote Connection is not open</source>
        <translation>Die Fernverbindung ist nicht geöffnet</translation>
    </message>
    <message>
        <source>Remote Device did not respond (PID_MANUFACTURER_ID)</source>
        <translation>Das entfernte Gerät hat nicht geantwortet (PID_MANUFACTURER_ID)</translation>
    </message>
    <message>
        <source>Manufacturer code did not match</source>
        <translation>Der Herstellercode passt nicht</translation>
    </message>
    <message>
        <source>The device application is not supported</source>
        <translation>Die Geräteapplikation wird nicht unterstützt</translation>
    </message>
    <message>
        <source>The device application version is not supported</source>
        <translation>Die Version der Geräteapplikation wird nicht unterstützt</translation>
    </message>
    <message>
        <source>Not in remote control mode</source>
        <translation>Nicht im Fernsteuerungsmodus</translation>
    </message>
    <message>
        <source>Channel out of range</source>
        <translation>Kanal außerhalb des Bereichs</translation>
    </message>
    <message>
        <source>Remote Device did not respond (PID_SERIAL_NUMBER)</source>
        <translation>Das entfernte Gerät hat nicht geantwortet (PID_SERIAL_NUMBER)</translation>
    </message>
    <message>
        <source>Remote Device did not respond (PID_DOWNLOAD_COUNTER)</source>
        <translation>Das entfernte Gerät hat nicht geantwortet (PID_DOWNLOAD_COUNTER)</translation>
    </message>
    <message>
        <source>Remote Device did not respond (PID_VERSION)</source>
        <translation>Das entfernte Gerät hat nicht geantwortet (PID_VERSION)</translation>
    </message>
    <message>
        <source>Unknown</source>
        <translation>Unbekannt</translation>
    </message>
</context>
<context>
    <name>SessionStepRunner</name>
    <message>
        <source>Waiting for the gateway ...</source>
        <translation>Warte auf das Gateway ...</translation>
    </message>
</context>
<context>
    <name>mek::AboutDialog</name>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Version: %1 (%2)</source>
        <translation>Version: %1 (%2)</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; font-size:12pt; font-weight:600;&quot;&gt;%1&lt;/span&gt;&lt;/p&gt;&lt;p&gt;%2&lt;br/&gt;&lt;/p&gt;&lt;p&gt;%3&lt;/p&gt;&lt;p&gt;&lt;a href=&quot;%4&quot;&gt;&lt;span style=&quot; text-decoration: underline; color:#0000ff;&quot;&gt;%4&lt;/span&gt;&lt;/a&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; font-size:12pt; font-weight:600;&quot;&gt;%1&lt;/span&gt;&lt;/p&gt;&lt;p&gt;%2&lt;br/&gt;&lt;/p&gt;&lt;p&gt;%3&lt;/p&gt;&lt;p&gt;&lt;a href=&quot;%4&quot;&gt;&lt;span style=&quot; text-decoration: underline; color:#0000ff;&quot;&gt;%4&lt;/span&gt;&lt;/a&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
</context>
<context>
    <name>mek::AbstractDocument</name>
    <message>
        <source>Untitled</source>
        <translation>Unbenannt</translation>
    </message>
    <message>
        <source>Save As</source>
        <translation>Speichern unter</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>Exportieren</translation>
    </message>
    <message>
        <source>The document has been modified.
Do you want to save your changes?</source>
        <translation>Das Dokument wurde geändert.
Möchten Sie die Änderungen speichern?</translation>
    </message>
    <message>
        <source>This document cannot be exported.</source>
        <translation>Dieses Dokument kann nicht exportiert werden.</translation>
    </message>
</context>
<context>
    <name>mek::AccessPortButtonBar</name>
    <message>
        <source>&amp;Scan</source>
        <translation>&amp;Suchen</translation>
    </message>
    <message>
        <source>Scan KNX Interfaces</source>
        <translation>KNX-Schnittstellen suchen</translation>
    </message>
    <message>
        <source>&amp;Setup</source>
        <translation>&amp;Einrichten</translation>
    </message>
    <message>
        <source>Setup for the KNX Interface</source>
        <translation>Die KNX-Schnittstelle einrichten</translation>
    </message>
    <message>
        <source>Interface: %1</source>
        <translation>Schnittstelle: %1</translation>
    </message>
    <message>
        <source>KNX Interface</source>
        <translation>KNX-Schnittstelle</translation>
    </message>
    <message>
        <source>KNX Interface Scan</source>
        <translation>Suche nach KNX-Schnittstellen</translation>
    </message>
</context>
<context>
    <name>mek::AccessPortSelectHolder</name>
    <message>
        <source>Auto select</source>
        <translation>Automatisch wählen</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>Alle auswählen</translation>
    </message>
    <message>
        <source>Deselect All</source>
        <translation>Alle abwählen</translation>
    </message>
    <message>
        <source>Selects all ports</source>
        <translation>Wählt alle Schnittstellen aus</translation>
    </message>
    <message>
        <source>Deselects all ports</source>
        <translation>Wählt alle Schnittstellen ab</translation>
    </message>
</context>
<context>
    <name>mek::AccessPortToolBar</name>
    <message>
        <source>&amp;Scan</source>
        <translation>&amp;Suchen</translation>
    </message>
    <message>
        <source>Scan KNX Interfaces</source>
        <translation>KNX-Schnittstellen suchen</translation>
    </message>
    <message>
        <source>IP</source>
        <translation>IP</translation>
    </message>
    <message>
        <source>Port</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>&amp;Connect</source>
        <translation>&amp;Verbinden</translation>
    </message>
    <message>
        <source>Open a KNX Connection</source>
        <translation>Eine KNX-Verbindung öffnen</translation>
    </message>
    <message>
        <source>&amp;Disconnect</source>
        <translation>&amp;Trennen</translation>
    </message>
    <message>
        <source>Close the KNX Connection</source>
        <translation>Die KNX-Verbindung schließen</translation>
    </message>
    <message>
        <source>&amp;Setup</source>
        <translation>&amp;Einrichten</translation>
    </message>
    <message>
        <source>Setup for the KNX Interface</source>
        <translation>Die KNX-Schnittstelle einrichten</translation>
    </message>
    <message>
        <source>KNX Interfaces</source>
        <translation>KNX-Schnittstellen</translation>
    </message>
    <message>
        <source>-none-</source>
        <translation>-keine-</translation>
    </message>
    <message>
        <source>Custom tunneling port</source>
        <translation>Eigener Tunneling-Zugang</translation>
    </message>
    <message>
        <source>info</source>
        <translation>Info</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Was not able to create custom interface</source>
        <translation>Die eigene Schnittstelle konnte nicht angelegt werden</translation>
    </message>
</context>
<context>
    <name>mek::AddressesModel</name>
    <message>
        <source>Hex</source>
        <translation>Hex</translation>
    </message>
    <message>
        <source>Dec (Individual)</source>
        <translation>Dez (physikalisch)</translation>
    </message>
    <message>
        <source>Dec (Group)</source>
        <translation>Dez (Gruppe)</translation>
    </message>
</context>
<context>
    <name>mek::BusMonitorModel</name>
    <message>
        <source>Num</source>
        <translation>Nr.</translation>
    </message>
    <message>
        <source>Number</source>
        <translation>Nummer</translation>
    </message>
    <message>
        <source>Protocol</source>
        <translation>Protokoll</translation>
    </message>
    <message>
        <source>Telegram</source>
        <translation>Telegramm</translation>
    </message>
    <message>
        <source>Interface</source>
        <translation>Schnittstelle</translation>
    </message>
    <message>
        <source>Capture Interface</source>
        <translation>Aufzeichnende Schnittstelle</translation>
    </message>
    <message>
        <source>Direction</source>
        <translation>Richtung</translation>
    </message>
    <message>
        <source>Timestamp</source>
        <translation>Zeitstempel</translation>
    </message>
    <message>
        <source>Service</source>
        <translation>Dienst</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>ZEBO Start Item</source>
        <translation>ZEBO-Startelement</translation>
    </message>
    <message>
        <source>No</source>
        <translation>Anz.</translation>
    </message>
    <message>
        <source>ZEBO Number of Items</source>
        <translation>ZEBO-Anzahl der Elemente</translation>
    </message>
    <message>
        <source>Src-Addr</source>
        <translation>Quelladr.</translation>
    </message>
    <message>
        <source>KNX Source Address</source>
        <translation>KNX-Quelladresse</translation>
    </message>
    <message>
        <source>Dest-Addr</source>
        <translation>Zieladr.</translation>
    </message>
    <message>
        <source>KNX Destination Address</source>
        <translation>KNX-Zieladresse</translation>
    </message>
    <message>
        <source>Control</source>
        <translation>Steuerfeld</translation>
    </message>
    <message>
        <source>KNX Control Flags</source>
        <translation>KNX-Steuerflags</translation>
    </message>
    <message>
        <source>Prio</source>
        <translation>Prio</translation>
    </message>
    <message>
        <source>KNX Priority</source>
        <translation>KNX-Priorität</translation>
    </message>
    <message>
        <source>H-Cnt</source>
        <translation>Routing</translation>
    </message>
    <message>
        <source>KNX Hop Counter</source>
        <translation>KNX-Routingzähler</translation>
    </message>
    <message>
        <source>TPCI</source>
        <translation>TPCI</translation>
    </message>
    <message>
        <source>KNX TPCI</source>
        <translation>KNX-TPCI</translation>
    </message>
    <message>
        <source>TL-Seq</source>
        <translation>TL-Folgenr.</translation>
    </message>
    <message>
        <source>KNX Transport Layer Sequence Number</source>
        <translation>KNX-Folgenummer der Transportschicht</translation>
    </message>
    <message>
        <source>Sec-Service</source>
        <translation>Sec-Dienst</translation>
    </message>
    <message>
        <source>KNX Security Service</source>
        <translation>KNX-Secure-Dienst</translation>
    </message>
    <message>
        <source>Sec-SeqNr</source>
        <translation>Sec-Folgenr.</translation>
    </message>
    <message>
        <source>KNX Security Sequence Number</source>
        <translation>KNX-Secure-Folgenummer</translation>
    </message>
    <message>
        <source>APCI</source>
        <translation>APCI</translation>
    </message>
    <message>
        <source>KNX APCI</source>
        <translation>KNX-APCI</translation>
    </message>
    <message>
        <source>AL-Data</source>
        <translation>AL-Daten</translation>
    </message>
    <message>
        <source>Application Layer Data</source>
        <translation>Daten der Anwendungsschicht</translation>
    </message>
    <message>
        <source>Additional-Info</source>
        <translation>Zusatzinfo</translation>
    </message>
    <message>
        <source>Additional Info</source>
        <translation>Zusatzinformation</translation>
    </message>
    <message>
        <source>LL-Ack</source>
        <translation>LL-Ack</translation>
    </message>
    <message>
        <source>KNX Link Layer Ack</source>
        <translation>KNX-Quittung der Sicherungsschicht</translation>
    </message>
</context>
<context>
    <name>mek::BusMonitorPage</name>
    <message>
        <source>These filters could not be applied to the stored telegrams:
%1</source>
        <translation>Diese Filter konnten nicht auf die gespeicherten Telegramme angewendet werden:
%1</translation>
    </message>
    <message>
        <source>Store the filter properties</source>
        <translation>Die Filtereigenschaften speichern</translation>
    </message>
    <message>
        <source>The telegram list could not be written: %1</source>
        <translation>Die Telegrammliste konnte nicht geschrieben werden: %1</translation>
    </message>
    <message>
        <source>TelList</source>
        <translation>TelListe</translation>
    </message>
    <message>
        <source>The telegram view is too large for printing. (Max rows = %1)</source>
        <translation>Die Telegrammansicht ist zu groß zum Drucken. (Höchstens %1 Zeilen)</translation>
    </message>
    <message>
        <source>Prepare for printing ... </source>
        <translation>Druck wird vorbereitet ... </translation>
    </message>
    <message>
        <source>%1 rows selected, first row = %2  last row = %3, timespan = %4</source>
        <translation>%1 Zeilen ausgewählt, erste Zeile = %2  letzte Zeile = %3, Zeitspanne = %4</translation>
    </message>
    <message>
        <source>There are currently no filters enabled for this column</source>
        <translation>Für diese Spalte ist derzeit kein Filter aktiv</translation>
    </message>
    <message numerus="yes">
        <source>%Ln rows</source>
        <translation>
            <numerusform>%Ln Zeile</numerusform>
            <numerusform>%Ln Zeilen</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n rows selected, first row = %1  last row = %2</source>
        <translation>
            <numerusform>%n Zeile ausgewählt, erste Zeile = %1  letzte Zeile = %2</numerusform>
            <numerusform>%n Zeilen ausgewählt, erste Zeile = %1  letzte Zeile = %2</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>mek::BusmonitorHeader</name>
    <message>
        <source>-- General Columns --</source>
        <translation>-- Allgemeine Spalten --</translation>
    </message>
    <message>
        <source>-- KNX Columns --</source>
        <translation>-- KNX-Spalten --</translation>
    </message>
    <message>
        <source>-- ZEBO Columns --</source>
        <translation>-- ZEBO-Spalten --</translation>
    </message>
    <message>
        <source>Hide &apos;%1&apos; Column</source>
        <translation>Spalte &apos;%1&apos; ausblenden</translation>
    </message>
    <message>
        <source>Show All KNX Columns</source>
        <translation>Alle KNX-Spalten einblenden</translation>
    </message>
    <message>
        <source>Hide All KNX Columns</source>
        <translation>Alle KNX-Spalten ausblenden</translation>
    </message>
    <message>
        <source>Show All ZEBO Columns</source>
        <translation>Alle ZEBO-Spalten einblenden</translation>
    </message>
    <message>
        <source>Hide All ZEBO Columns</source>
        <translation>Alle ZEBO-Spalten ausblenden</translation>
    </message>
</context>
<context>
    <name>mek::DocumentMainWindow</name>
    <message>
        <source>Ctrl+Alt+S</source>
        <translation>Ctrl+Alt+S</translation>
    </message>
    <message>
        <source>Ctrl+E</source>
        <translation>Ctrl+E</translation>
    </message>
    <message>
        <source>Alt+F4</source>
        <translation>Alt+F4</translation>
    </message>
    <message>
        <source>&amp;Open...</source>
        <translation>Ö&amp;ffnen...</translation>
    </message>
    <message>
        <source>Open an existing file</source>
        <translation>Eine vorhandene Datei öffnen</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>&amp;Speichern</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>Save &amp;As...</source>
        <translation>Speichern &amp;unter...</translation>
    </message>
    <message>
        <source>Save under a new name</source>
        <translation>Unter einem neuen Namen speichern</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>Exportieren</translation>
    </message>
    <message>
        <source>Export file</source>
        <translation>Datei exportieren</translation>
    </message>
    <message>
        <source>Print...</source>
        <translation>Drucken...</translation>
    </message>
    <message>
        <source>Print the current file</source>
        <translation>Die aktuelle Datei drucken</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <source>Exit the application</source>
        <translation>Das Programm beenden</translation>
    </message>
    <message>
        <source>Recent files</source>
        <translation>Zuletzt geöffnete Dateien</translation>
    </message>
    <message>
        <source>Exception</source>
        <translation>Ausnahme</translation>
    </message>
    <message>
        <source>Unknown file extension</source>
        <translation>Unbekannte Dateiendung</translation>
    </message>
    <message>
        <source>File loaded</source>
        <translation>Datei geladen</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Öffnen</translation>
    </message>
    <message>
        <source>File saved</source>
        <translation>Datei gespeichert</translation>
    </message>
    <message>
        <source>File exported</source>
        <translation>Datei exportiert</translation>
    </message>
    <message>
        <source>File printed</source>
        <translation>Datei gedruckt</translation>
    </message>
    <message>
        <source>&amp;%1 %2</source>
        <translation>&amp;%1 %2</translation>
    </message>
    <message>
        <source>All</source>
        <translation>Alle</translation>
    </message>
</context>
<context>
    <name>mek::FilterModel</name>
    <message>
        <source>Type</source>
        <translation>Typ</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Active</source>
        <translation>Aktiv</translation>
    </message>
    <message>
        <source>Action</source>
        <translation>Aktion</translation>
    </message>
    <message>
        <source>Color</source>
        <translation>Farbe</translation>
    </message>
    <message>
        <source>Expression</source>
        <translation>Ausdruck</translation>
    </message>
    <message>
        <source>Drop</source>
        <translation>Verwerfen</translation>
    </message>
    <message>
        <source>Hide</source>
        <translation>Ausblenden</translation>
    </message>
    <message>
        <source>Tag</source>
        <translation>Markieren</translation>
    </message>
    <message>
        <source>Unknown</source>
        <translation>Unbekannt</translation>
    </message>
    <message>
        <source>Inactive</source>
        <translation>Inaktiv</translation>
    </message>
</context>
<context>
    <name>mek::FilterView</name>
    <message>
        <source>-- General --</source>
        <translation>-- Allgemein --</translation>
    </message>
    <message>
        <source>Interface</source>
        <translation>Schnittstelle</translation>
    </message>
    <message>
        <source>Add new interface filter</source>
        <translation>Neuen Schnittstellenfilter hinzufügen</translation>
    </message>
    <message>
        <source>-- KNX --</source>
        <translation>-- KNX --</translation>
    </message>
    <message>
        <source>Message Code</source>
        <translation>Nachrichtencode</translation>
    </message>
    <message>
        <source>Add new knx message code filter</source>
        <translation>Neuen KNX-Nachrichtencode-Filter hinzufügen</translation>
    </message>
    <message>
        <source>Link Layer</source>
        <translation>Sicherungsschicht</translation>
    </message>
    <message>
        <source>Source Address</source>
        <translation>Quelladresse</translation>
    </message>
    <message>
        <source>Add new knx source address filter</source>
        <translation>Neuen KNX-Quelladressfilter hinzufügen</translation>
    </message>
    <message>
        <source>Destination Address</source>
        <translation>Zieladresse</translation>
    </message>
    <message>
        <source>Add new knx destination address filter</source>
        <translation>Neuen KNX-Zieladressfilter hinzufügen</translation>
    </message>
    <message>
        <source>Network Layer</source>
        <translation>Vermittlungsschicht</translation>
    </message>
    <message>
        <source>Hop Count</source>
        <translation>Routingzähler</translation>
    </message>
    <message>
        <source>Add new knx hop count filter</source>
        <translation>Neuen KNX-Routingzählerfilter hinzufügen</translation>
    </message>
    <message>
        <source>Transport Layer</source>
        <translation>Transportschicht</translation>
    </message>
    <message>
        <source>TPDU</source>
        <translation>TPDU</translation>
    </message>
    <message>
        <source>Add new knx tpdu filter</source>
        <translation>Neuen KNX-TPDU-Filter hinzufügen</translation>
    </message>
    <message>
        <source>Application Layer</source>
        <translation>Anwendungsschicht</translation>
    </message>
    <message>
        <source>APCI</source>
        <translation>APCI</translation>
    </message>
    <message>
        <source>Add new knx APCI filter</source>
        <translation>Neuen KNX-APCI-Filter hinzufügen</translation>
    </message>
    <message>
        <source>-- ZEBO --</source>
        <translation>-- ZEBO --</translation>
    </message>
    <message>
        <source>Service</source>
        <translation>Dienst</translation>
    </message>
    <message>
        <source>Add new zebo service filter</source>
        <translation>Neuen ZEBO-Dienstfilter hinzufügen</translation>
    </message>
    <message>
        <source>Start Items</source>
        <translation>Startelemente</translation>
    </message>
    <message>
        <source>Add new zebo start item filter</source>
        <translation>Neuen ZEBO-Startelementfilter hinzufügen</translation>
    </message>
    <message>
        <source>Number of Items</source>
        <translation>Anzahl der Elemente</translation>
    </message>
    <message>
        <source>Add new zebo number of items filter</source>
        <translation>Neuen ZEBO-Elementanzahlfilter hinzufügen</translation>
    </message>
    <message>
        <source>Custom</source>
        <translation>Benutzerdefiniert</translation>
    </message>
    <message>
        <source>Add new custom filter</source>
        <translation>Neuen benutzerdefinierten Filter hinzufügen</translation>
    </message>
    <message>
        <source>New filter %1</source>
        <translation>Neuer Filter %1</translation>
    </message>
    <message>
        <source>Filter Details: </source>
        <translation>Filterdetails: </translation>
    </message>
</context>
<context>
    <name>mek::FrameInterpretationModel</name>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
</context>
<context>
    <name>mek::KnxAddressEdit</name>
    <message>
        <source>Area</source>
        <translation>Bereich</translation>
    </message>
    <message>
        <source>Line</source>
        <translation>Linie</translation>
    </message>
    <message>
        <source>Device</source>
        <translation>Teilnehmer</translation>
    </message>
    <message>
        <source>Main group</source>
        <translation>Hauptgruppe</translation>
    </message>
    <message>
        <source>Middle group</source>
        <translation>Mittelgruppe</translation>
    </message>
    <message>
        <source>Sub-group</source>
        <translation>Untergruppe</translation>
    </message>
    <message>
        <source>%1: 0 to %2</source>
        <translation>%1: 0 bis %2</translation>
    </message>
</context>
<context>
    <name>mek::LogView</name>
    <message>
        <source>&amp;Copy selected</source>
        <translation>Ausgewählte &amp;kopieren</translation>
    </message>
    <message>
        <source>Copy the selected traces as plain text into clipboard</source>
        <translation>Die ausgewählten Einträge als Text in die Zwischenablage kopieren</translation>
    </message>
    <message>
        <source>&amp;Copy all</source>
        <translation>&amp;Alle kopieren</translation>
    </message>
    <message>
        <source>Copy all traces as plain text into clipboard</source>
        <translation>Alle Einträge als Text in die Zwischenablage kopieren</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>Alles auswählen</translation>
    </message>
    <message>
        <source>Copying to the Clipboard ... </source>
        <translation>Kopieren in die Zwischenablage ... </translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>mek::MdiMainWindow</name>
    <message>
        <source>Waiting for %1 ...</source>
        <translation>Warte auf %1 ...</translation>
    </message>
    <message>
        <source>Cl&amp;ose</source>
        <translation>&amp;Schließen</translation>
    </message>
    <message>
        <source>Close the active window</source>
        <translation>Das aktive Fenster schließen</translation>
    </message>
    <message>
        <source>Close &amp;All</source>
        <translation>&amp;Alle schließen</translation>
    </message>
    <message>
        <source>Close all windows</source>
        <translation>Alle Fenster schließen</translation>
    </message>
    <message>
        <source>&amp;Cascade</source>
        <translation>&amp;Überlappend</translation>
    </message>
    <message>
        <source>Cascade windows</source>
        <translation>Fenster überlappend anordnen</translation>
    </message>
    <message>
        <source>Tile Automatically</source>
        <translation>Automatisch nebeneinander</translation>
    </message>
    <message>
        <source>Tile windows automatically</source>
        <translation>Fenster automatisch nebeneinander anordnen</translation>
    </message>
    <message>
        <source>Tile Horizontally</source>
        <translation>Untereinander</translation>
    </message>
    <message>
        <source>Tile windows horizontally</source>
        <translation>Fenster untereinander anordnen</translation>
    </message>
    <message>
        <source>Tile Vertically</source>
        <translation>Nebeneinander</translation>
    </message>
    <message>
        <source>Tile windows vertically</source>
        <translation>Fenster nebeneinander anordnen</translation>
    </message>
    <message>
        <source>Ne&amp;xt</source>
        <translation>&amp;Nächstes</translation>
    </message>
    <message>
        <source>Move focus to the next window</source>
        <translation>Zum nächsten Fenster wechseln</translation>
    </message>
    <message>
        <source>Pre&amp;vious</source>
        <translation>&amp;Vorheriges</translation>
    </message>
    <message>
        <source>Move focus to the previous window</source>
        <translation>Zum vorherigen Fenster wechseln</translation>
    </message>
    <message>
        <source>Ctrl+F4</source>
        <translation>Ctrl+F4</translation>
    </message>
    <message>
        <source>&amp;Window</source>
        <translation>&amp;Fenster</translation>
    </message>
    <message>
        <source>&amp;%1 %2</source>
        <translation>&amp;%1 %2</translation>
    </message>
    <message>
        <source>%1 %2</source>
        <translation>%1 %2</translation>
    </message>
</context>
<context>
    <name>mek::NumbersFilterViewModel</name>
    <message>
        <source>Hex</source>
        <translation>Hex</translation>
    </message>
    <message>
        <source>Dec</source>
        <translation>Dez</translation>
    </message>
</context>
<context>
    <name>mek::PropertiesModel</name>
    <message>
        <source>Key</source>
        <translation>Schlüssel</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>Wert</translation>
    </message>
</context>
<context>
    <name>mek::PropertyModel</name>
    <message>
        <source>Property Name</source>
        <translation>Eigenschaft</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>Wert</translation>
    </message>
</context>
<context>
    <name>mek::TelegramView</name>
    <message>
        <source>Show KNX LL-ACKs</source>
        <translation>KNX-LL-ACKs anzeigen</translation>
    </message>
    <message>
        <source>Show KNX L_Data.con</source>
        <translation>KNX-L_Data.con anzeigen</translation>
    </message>
    <message>
        <source>Copy telegram as list</source>
        <translation>Telegramm als Liste kopieren</translation>
    </message>
    <message>
        <source>Create filter (%1)</source>
        <translation>Filter anlegen (%1)</translation>
    </message>
</context>
</TS>
