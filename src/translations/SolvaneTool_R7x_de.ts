<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>MainWindow</name>
    <message><source>&amp;New</source><translation>&amp;Neu</translation></message>
    <message><source>Create a new solvane configuration file</source><translation>Eine neue Solvane-Konfigurationsdatei anlegen</translation></message>
    <message><source>&amp;New KNX telegram list</source><translation>&amp;Neue KNX-Telegrammliste</translation></message>
    <message><source>Create a new KNX telegram list file</source><translation>Eine neue KNX-Telegrammliste anlegen</translation></message>
    <message><source>&amp;About</source><translation>Ü&amp;ber</translation></message>
    <message><source>Show the application&apos;s About box</source><translation>Informationen über das Programm anzeigen</translation></message>
    <message><source>Help</source><translation>Hilfe</translation></message>
    <message><source>F1</source><translation>F1</translation></message>
    <message><source>Open the manual</source><translation>Das Handbuch öffnen</translation></message>
    <message><source>&amp;Language</source><translation>&amp;Sprache</translation></message>
    <message><source>Open the language dialog</source><translation>Den Sprachdialog öffnen</translation></message>
    <message><source>&amp;File</source><translation>&amp;Datei</translation></message>
    <message><source>&amp;Settings</source><translation>&amp;Einstellungen</translation></message>
    <message><source>?</source><translation>?</translation></message>
    <message><source>File</source><translation>Datei</translation></message>
    <message><source>Link configuration and bus monitor tool for EnOcean and KNX for the Solvane R7x product line</source><translation>Linkkonfigurations- und Busmonitorwerkzeug für EnOcean und KNX für die Produktlinie Solvane R7x</translation></message>
</context>
<context>
    <name>LanguageDialog</name>
    <message><source>Select Application Language</source><translation>Programmsprache wählen</translation></message>
    <message><source>Select Language</source><translation>Sprache wählen</translation></message>
    <message><source>OK</source><translation>OK</translation></message>
    <message><source>Cancel</source><translation>Abbrechen</translation></message>
</context>
<context>
    <name>QObject</name>
    <message><source>Loading ...</source><translation>Lade ...</translation></message>
    <message><source>Unused</source><translation>Unbenutzt</translation></message>
    <message><source>Sensor</source><translation>Sensor</translation></message>
    <message><source>Actuator</source><translation>Aktor</translation></message>
    <message><source>Control</source><translation>Steuerung</translation></message>
    <message><source>Unknown</source><translation>Unbekannt</translation></message>
    <message><source>None</source><translation>Keine</translation></message>
    <message><source>Use from local</source><translation>Lokal übernehmen</translation></message>
    <message><source>Use from device</source><translation>Vom Gerät übernehmen</translation></message>
    <message><source>UNUSED</source><translation>UNBENUTZT</translation></message>
    <message><source>Free</source><translation>Frei</translation></message>
    <message><source>Runtime error, expected a DisplayPage</source><translation>Laufzeitfehler, DisplayPage erwartet</translation></message>
    <message><source>Eno Data</source><translation>Eno-Daten</translation></message>
    <message><source>KNX</source><translation>KNX</translation></message>
    <message><source>Eno Teach-In</source><translation>Eno-Teach-In</translation></message>
    <message><source>Eno Teach-In (Sec)</source><translation>Eno-Teach-In (sicher)</translation></message>
</context>
<context>
    <name>LinkModel</name>
    <message><source>Channel number</source><translation>Kanalnummer</translation></message>
    <message><source>Secure</source><translation>Sicher</translation></message>
    <message><source>Function</source><translation>Funktion</translation></message>
    <message><source>Device</source><translation>Gerät</translation></message>
    <message><source>EEP</source><translation>EEP</translation></message>
    <message><source>Title</source><translation>Titel</translation></message>
    <message><source>ID 1</source><translation>ID 1</translation></message>
    <message><source>ID 2</source><translation>ID 2</translation></message>
    <message><source>ID 3</source><translation>ID 3</translation></message>
    <message><source>ID 4</source><translation>ID 4</translation></message>
    <message><source>Is channel secure or insecure</source><translation>Ist der Kanal gesichert oder ungesichert</translation></message>
    <message><source>Channel mode</source><translation>Kanalmodus</translation></message>
    <message><source>EEP (EnOcean Equipment Profile)</source><translation>EEP (EnOcean Equipment Profile)</translation></message>
    <message><source>User friendly title</source><translation>Benutzerfreundlicher Titel</translation></message>
    <message><source>EnOcean ID of first link</source><translation>EnOcean-ID der ersten Verknüpfung</translation></message>
    <message><source>EnOcean ID of second link</source><translation>EnOcean-ID der zweiten Verknüpfung</translation></message>
    <message><source>EnOcean ID of third link</source><translation>EnOcean-ID der dritten Verknüpfung</translation></message>
    <message><source>EnOcean ID of fourth link</source><translation>EnOcean-ID der vierten Verknüpfung</translation></message>
    <message><source>Channel Security</source><translation>Kanalsicherheit</translation></message>
    <message><source>Device Security</source><translation>Gerätesicherheit</translation></message>
</context>
<context>
    <name>ConflictModel</name>
    <message><source>Ch</source><translation>Kan.</translation></message>
    <message><source>Local Configuration</source><translation>Lokale Konfiguration</translation></message>
    <message><source>Remote Configuration</source><translation>Gerätekonfiguration</translation></message>
    <message><source>IDs</source><translation>IDs</translation></message>
    <message><source>Action</source><translation>Aktion</translation></message>
    <message><source>Modified</source><translation>Geändert</translation></message>
    <message><source>OK</source><translation>OK</translation></message>
    <message><source>-</source><translation>-</translation></message>
</context>
<context>
    <name>ConflictEditorDialog</name>
    <message><source>Conflict Editor Dialog</source><translation>Konflikte auflösen</translation></message>
    <message><source>OK</source><translation>OK</translation></message>
    <message><source>Abort</source><translation>Abbrechen</translation></message>
</context>
<context>
    <name>ConfigureBaseID</name>
    <message><source>Base ID</source><translation>Basis-ID</translation></message>
    <message><source>Set ID</source><translation>ID setzen</translation></message>
    <message><source>Remaining Cycles</source><translation>Verbleibende Zyklen</translation></message>
    <message><source>Close</source><translation>Schließen</translation></message>
    <message><source>Identifies the number of times the EnOcean Base ID can be written. If the value is 0 the ID can no longer be written.

The ID base is used for sending Enocean telegrams where the send ID is the base ID + the channel number - 1. 
It&apos;s useful to change ID if you have two devices with the same ID.</source><translation>Gibt an, wie oft die EnOcean-Basis-ID noch geschrieben werden kann. Beim Wert 0 kann die ID nicht mehr geschrieben werden.

Die Basis-ID dient zum Senden von EnOcean-Telegrammen; die Sende-ID ist die Basis-ID + Kanalnummer - 1. 
Ein Wechsel ist sinnvoll, wenn zwei Geräte dieselbe ID haben.</translation></message>
    <message><source>Runtime Error</source><translation>Laufzeitfehler</translation></message>
    <message><source>Base ID is 4 Octets</source><translation>Die Basis-ID hat 4 Oktette</translation></message>
    <message><source>Are you sure you want to configure the device&apos;s EnOcean Base ID?</source><translation>Soll die EnOcean-Basis-ID des Geräts wirklich gesetzt werden?</translation></message>
    <message><source>You can only change the Base ID a limited number of times. Setting the Base ID will reduce the Remaining Cycle count to %1</source><translation>Die Basis-ID kann nur begrenzt oft geändert werden. Das Setzen verringert die verbleibenden Zyklen auf %1</translation></message>
</context>
<context>
    <name>Display</name>
    <message><source>Page</source><translation>Seite</translation></message>
    <message><source>The remote connection was terminated</source><translation>Die Fernverbindung wurde beendet</translation></message>
    <message><source>Delete all links</source><translation>Alle Verknüpfungen löschen</translation></message>
    <message><source>Send Link (Link with Actutor)</source><translation>Verknüpfung senden (mit Aktor verknüpfen)</translation></message>
    <message><source>Close</source><translation>Schließen</translation></message>
    <message><source>Enter Learn Mode (Add Link)</source><translation>Lernmodus starten (Verknüpfung hinzufügen)</translation></message>
    <message><source>Enter Learn Mode (Delete Link)</source><translation>Lernmodus starten (Verknüpfung löschen)</translation></message>
    <message><source>Exit Learn Mode</source><translation>Lernmodus beenden</translation></message>
    <message><source>Eno ID [%1]</source><translation>Eno-ID [%1]</translation></message>
    <message><source>Channel %1 %2</source><translation>Kanal %1 %2</translation></message>
    <message><source>Action %1</source><translation>Aktion %1</translation></message>
    <message><source>SecTeach-in %1</source><translation>SecTeach-in %1</translation></message>
    <message><source>SecTeach-in</source><translation>SecTeach-in</translation></message>
</context>
<context>
    <name>DisplayPage</name>
    <message><source>Fetching...</source><translation>Wird geladen...</translation></message>
    <message><source>[CHANNEL TYPE]</source><translation>[KANALTYP]</translation></message>
    <message><source>[CHANNEL ID]</source><translation>[KANAL-ID]</translation></message>
    <message><source>In Learn Mode (Add Link) 
Wait for ENO telegram...</source><translation>Im Lernmodus (Verknüpfung hinzufügen) 
Warte auf ENO-Telegramm...</translation></message>
    <message><source>In Learn Mode (Delete Link) 
Wait for ENO telegram...</source><translation>Im Lernmodus (Verknüpfung löschen) 
Warte auf ENO-Telegramm...</translation></message>
    <message><source>Sending ENO telegram...</source><translation>Sende ENO-Telegramm...</translation></message>
</context>
<context>
    <name>LinkDialog</name>
    <message><source>Device Address</source><translation>Geräteadresse</translation></message>
    <message><source>Read Learn</source><translation>Auslesen</translation></message>
    <message><source>Remote Device Session</source><translation>Fernsitzung</translation></message>
    <message><source>Device Name</source><translation>Gerätename</translation></message>
    <message><source>Toggle Bus Monitor View</source><translation>Busmonitor ein/aus</translation></message>
    <message><source>Bus Monitor View</source><translation>Busmonitor</translation></message>
    <message><source>Start</source><translation>Start</translation></message>
    <message><source>Start Remote Session</source><translation>Fernsitzung starten</translation></message>
    <message><source>Stop</source><translation>Stopp</translation></message>
    <message><source>Stop Remote Session</source><translation>Fernsitzung beenden</translation></message>
    <message><source>LCD</source><translation>LCD</translation></message>
    <message><source>Interactive Remote Control Session</source><translation>Interaktive Fernbedienung</translation></message>
    <message><source>id</source><translation>ID</translation></message>
    <message><source>Manage the Base ID</source><translation>Basis-ID verwalten</translation></message>
    <message><source>Write</source><translation>Schreiben</translation></message>
    <message><source>Write All Channels</source><translation>Alle Kanäle schreiben</translation></message>
    <message><source>Refresh</source><translation>Aktualisieren</translation></message>
    <message><source>Refresh Links and Security Data</source><translation>Links und Sicherheitsdaten aktualisieren</translation></message>
    <message><source>decimal</source><translation>dezimal</translation></message>
    <message><source>hexadecimal</source><translation>hexadezimal</translation></message>
    <message><source>Starting Session</source><translation>Sitzung wird gestartet</translation></message>
    <message><source>Reading Configuration...</source><translation>Konfiguration wird gelesen...</translation></message>
    <message><source>Reading Values...</source><translation>Werte werden gelesen...</translation></message>
    <message><source>Refreshing data</source><translation>Daten werden aktualisiert</translation></message>
    <message><source>Reading Device Address</source><translation>Geräteadresse wird gelesen</translation></message>
    <message><source>Switching LED off</source><translation>LED wird ausgeschaltet</translation></message>
    <message><source>Writing ...</source><translation>Schreibe ...</translation></message>
    <message><source>Warning</source><translation>Warnung</translation></message>
    <message><source>Error</source><translation>Fehler</translation></message>
    <message><source>Warning!</source><translation>Warnung!</translation></message>
    <message><source>The current Configuration was created for another Solvane device type!
Do you want to stop the read operation ?</source><translation>Die aktuelle Konfiguration wurde für einen anderen Solvane-Gerätetyp erstellt!
Möchten Sie das Lesen abbrechen?</translation></message>
    <message><source>The current Configuration was created for another Solvane device type. It is not compatible with the remote device!</source><translation>Die aktuelle Konfiguration wurde für einen anderen Solvane-Gerätetyp erstellt. Sie ist mit dem Gerät nicht kompatibel!</translation></message>
    <message><source>Keep</source><translation>Behalten</translation></message>
    <message><source>Overwrite</source><translation>Überschreiben</translation></message>
    <message><source>Warning: Secure Device Data conflict(s)</source><translation>Warnung: Konflikt(e) bei sicheren Gerätedaten</translation></message>
    <message><source>How would you like to resolve this?
You can Keep your Secure Device Datas, or Overwrite them with the Secure Device Datas from the remote device.</source><translation>Wie möchten Sie den Konflikt lösen?
Sie können Ihre sicheren Gerätedaten behalten oder sie mit den sicheren Gerätedaten des Geräts überschreiben.</translation></message>
    <message><source>The remote connection was terminated</source><translation>Die Fernverbindung wurde beendet</translation></message>
    <message><source>This device has not been configured for KNX.
To configure the EnOcean links you have to program the device with ETS first</source><translation>Dieses Gerät ist nicht für KNX konfiguriert.
Um die EnOcean-Links zu konfigurieren, müssen Sie das Gerät zuerst mit der ETS programmieren</translation></message>
    <message><source>Duplicate link discovered, resetting!
[Channel %1 Device Nr %2]</source><translation>Doppelter Link gefunden, wird zurückgesetzt!
[Kanal %1 Gerät Nr. %2]</translation></message>
    <message><source>Are you sure you want to refresh the links and security data from the device?</source><translation>Möchten Sie die Links und Sicherheitsdaten wirklich vom Gerät neu lesen?</translation></message>
    <message><source>This will overwrite all your changes.</source><translation>Dabei werden alle Ihre Änderungen überschrieben.</translation></message>
    <message><source>Found device in programming mode:
Address hex = %1
Address dec = %2
Switch off LED?</source><translation>Gerät im Programmiermodus gefunden:
Adresse hex = %1
Adresse dez = %2
LED ausschalten?</translation></message>
    <message><source>Are you sure you want to write the links and security data to the device?</source><translation>Möchten Sie die Links und Sicherheitsdaten wirklich in das Gerät schreiben?</translation></message>
    <message><source>This function will additionally reset the device.</source><translation>Das Gerät wird dabei zusätzlich neu gestartet.</translation></message>
    <message><source>Reset</source><translation>Zurücksetzen</translation></message>
    <message><source>One or more EnOcean ID&apos;s have been modified...</source><translation>Eine oder mehrere EnOcean-IDs wurden geändert...</translation></message>
    <message><source>Do you want to Write these changes to the Solvane device or Reset the ID&apos;s to their original values?</source><translation>Möchten Sie die Änderungen in das Solvane-Gerät schreiben oder die IDs auf ihre ursprünglichen Werte zurücksetzen?</translation></message>
    <message><source>There is no configuration to save yet: start a session or open a file first</source><translation>Es gibt noch keine Konfiguration zum Speichern: starten Sie zuerst eine Sitzung oder öffnen Sie eine Datei</translation></message>
</context>
<context>
    <name>BusMonitorDialog</name>
    <message><source>Commands</source><translation>Befehle</translation></message>
    <message><source>Clear</source><translation>Leeren</translation></message>
    <message><source>Save</source><translation>Speichern</translation></message>
    <message><source>Ctrl+S</source><translation>Ctrl+S</translation></message>
    <message><source>Save as...</source><translation>Speichern unter...</translation></message>
    <message><source>Ctrl+Alt+S</source><translation>Ctrl+Alt+S</translation></message>
    <message><source>SolvaneTelList</source><translation>SolvaneTelListe</translation></message>
</context>
<context>
    <name>BusMonitorModel</name>
    <message><source>Direction</source><translation>Richtung</translation></message>
    <message><source>Type</source><translation>Typ</translation></message>
    <message><source>Data</source><translation>Daten</translation></message>
    <message><source>ID</source><translation>ID</translation></message>
    <message><source>EEP/RORG</source><translation>EEP/RORG</translation></message>
    <message><source>RSSI</source><translation>RSSI</translation></message>
</context>
<context>
    <name>LanguageTranslation</name>
    <message><source>Exception</source><translation>Ausnahme</translation></message>
    <message><source>The remote device did not respond. Please check the individual address</source><translation>Das Gerät hat nicht geantwortet. Bitte prüfen Sie die physikalische Adresse</translation></message>
    <message><source>The remote device rejected the request</source><translation>Das Gerät hat die Anfrage abgelehnt</translation></message>
    <message><source>Unknown Exception</source><translation>Unbekannte Ausnahme</translation></message>
</context>
</TS>
